/*
 * Tests the analysis chunk an engine exports after FinishPreProcess and accepts back through
 * SetDataChunk. The plain form is big-endian: a 24-byte header with magic word, version, treble
 * and bass pitch counts, observation count and tuning, then per observation a time stamp and the
 * treble and bass salience values, then both tables of centre frequencies. The tests check that
 * layout, that a loaded chunk decodes to the same chords and exports the same bytes, that damaged
 * chunks are refused without touching the engine, and that the compact form loads to the plain
 * chunk.
 */
#include "chord_engine/CLumo.h"
#include "chord_engine/PitchExtraction.h"
#include "LumoEngineHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

using namespace LumoTestHelpers;

namespace
{
// Reads four bytes most significant first, so the checks do not depend on the host byte order.
std::uint32_t readBigEndian(const std::vector<std::uint8_t>& bytes, size_t offset)
{
    return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16)
           | (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
}

// memcpy moves the 32 bits into a float without breaking aliasing rules.
float readBigEndianFloat(const std::vector<std::uint8_t>& bytes, size_t offset)
{
    const std::uint32_t bits = readBigEndian(bytes, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes the most significant byte first: i = 0 takes bits 31 to 24, i = 3 bits 7 to 0.
void writeBigEndian(std::vector<std::uint8_t>& bytes, size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

void writeBigEndianFloat(std::vector<std::uint8_t>& bytes, size_t offset, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeBigEndian(bytes, offset, bits);
}

// An engine that has analysed three seconds of a C - G progression.
LumoPtr analysedEngine()
{
    // Two identical 44100 Hz channels fed in 512-frame blocks, then FinishPreProcess, so the
    // engine holds a chunk to export.
    auto engine = createEngine(44100.0f, 2);
    const auto mono = ChordTestSignals::makeProgression({ { 0, false, 1.5 }, { 7, false, 1.5 } }, 44100.0);
    stream(*engine, { mono, mono }, 512);
    engine->FinishPreProcess();
    return engine;
}

std::vector<std::uint8_t> chunkOf(const LumoIf& engine)
{
    // Asks for the size first and sizes the buffer to it; a size of 0 gives an empty vector, and
    // GetDataChunk is still called with its data pointer.
    std::vector<std::uint8_t> bytes(size_t(engine.GetDataChunkSizeInBytes()));
    engine.GetDataChunk(bytes.data());
    return bytes;
}

void expectSameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    // Exact comparisons, probabilities included, because a round trip must give the same numbers,
    // not close ones.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].startSeconds, b[i].startSeconds) << "entry " << i;
        EXPECT_EQ(a[i].name, b[i].name) << "entry " << i;
        EXPECT_EQ(a[i].probability, b[i].probability) << "entry " << i;
    }
}
}

TEST(LumoDataChunk, IsEmptyBeforeTheStreamIsClosed)
{
    auto engine = createEngine(44100.0f, 1);
    EXPECT_EQ(engine->GetDataChunkSizeInBytes(), 0);
    // Before FinishPreProcess the size is 0, and GetDataChunk must write nothing, which the
    // unchanged guard byte shows.
    std::uint8_t guard[4] = { 1, 2, 3, 4 };
    engine->GetDataChunk(guard);
    EXPECT_EQ(guard[0], 1);
}

TEST(LumoDataChunk, HasTheBigEndianLayout)
{
    auto engine = analysedEngine();
    const auto bytes = chunkOf(*engine);
    const size_t t = 256, b = 112;
    // Solves the size formula for the observation count o: each observation takes 4 × (1 + t + b)
    // = 1476 bytes and the frequency tables take 4 × (t + b) = 1472, so for example o = 65 gives
    // 24 + 65 × 1476 + 1472 = 97436 bytes; the next line proves the division was exact.
    const size_t o = (bytes.size() - 24 - 4 * (t + b)) / (4 * (1 + t + b));
    ASSERT_EQ(bytes.size(), 24 + 4 * (o + o * t + o * b + t + b));
    ASSERT_GT(o, 50u); // three seconds: about 65 frames

    // Bytes 0 to 3 hold the magic word and bytes 4 to 7 the version, both fixed values.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x7A);
    EXPECT_EQ(bytes[2], 0x65);
    EXPECT_EQ(bytes[3], 0x74);
    EXPECT_EQ(readBigEndian(bytes, 4), 10402u);
    EXPECT_EQ(readBigEndian(bytes, 8), t);
    EXPECT_EQ(readBigEndian(bytes, 12), b);
    EXPECT_EQ(readBigEndian(bytes, 16), o);
    float tuning = 0.0f;
    ASSERT_EQ(engine->GetTuningFrequency(tuning), 0);
    EXPECT_EQ(readBigEndianFloat(bytes, 20), tuning);

    const size_t recordBytes = 4 * (1 + t + b);
    // Frame n is stamped n × 512 / 11025 s, one 512-sample hop at 11025 Hz per frame; frame 64
    // falls at about 2.97 s.
    for (size_t frame : { size_t(0), size_t(1), o - 1 })
        EXPECT_EQ(readBigEndianFloat(bytes, 24 + frame * recordBytes), float(frame * 512) / 11025.0f)
            << "frame " << frame;

    // Treble pitch salience of a sounding frame is there and not negative.
    float trebleSum = 0.0f;
    for (size_t i = 0; i < t; ++i)
    {
        // Frame o / 2 lies mid-signal; its treble values start 4 bytes into the record, after the
        // time stamp.
        const float value = readBigEndianFloat(bytes, 24 + (o / 2) * recordBytes + 4 + 4 * i);
        EXPECT_GE(value, 0.0f);
        trebleSum += value;
    }
    EXPECT_GT(trebleSum, 0.0f);

    // The frequency tables follow the last observation record.
    const size_t frequencies = 24 + o * recordBytes;
    EXPECT_EQ(readBigEndianFloat(bytes, frequencies), Lumo::PitchExtraction::kMinFreq);
    EXPECT_NEAR(readBigEndianFloat(bytes, frequencies + 4 * 147), 440.0f, 0.001f);
    EXPECT_NEAR(readBigEndianFloat(bytes, frequencies + 4 * (t - 1)), 3520.0f, 0.01f);
    // The bass table starts at the same lowest frequency, and its entry 111 is 220 Hz, one octave
    // below treble bin 147, which is 36 bins or twelve semitones higher.
    EXPECT_EQ(readBigEndianFloat(bytes, frequencies + 4 * t), Lumo::PitchExtraction::kMinFreq);
    EXPECT_NEAR(readBigEndianFloat(bytes, frequencies + 4 * (t + b - 1)), 220.0f, 0.001f);
}

TEST(LumoDataChunk, RoundTripGivesTheSameChords)
{
    auto first = analysedEngine();
    const auto bytes = chunkOf(*first);

    // A different rate, one channel and a 10-frame file size; the checks below expect the loaded
    // chunk alone to decide both the exported bytes and the chords.
    auto second = createEngine(22050.0f, 1, 10);
    ASSERT_EQ(second->SetDataChunk(bytes.data(), int(bytes.size())), 0);
    // After loading, PreProcess and FinishPreProcess answer 3, the code an engine gives once its
    // preprocessing is finished.
    EXPECT_EQ(second->PreProcess(nullptr, 0), 3);
    EXPECT_EQ(second->FinishPreProcess(), 3);
    float firstTuning = 0.0f, secondTuning = 0.0f;
    first->GetTuningFrequency(firstTuning);
    ASSERT_EQ(second->GetTuningFrequency(secondTuning), 0);
    EXPECT_EQ(firstTuning, secondTuning);
    EXPECT_EQ(chunkOf(*second), bytes);

    const auto beats = makeBeats(0.5, 3.0);
    // Each dictionary is decoded once frame-based, with a null grid, and once on a half-second
    // beat grid.
    for (auto type : { LumoIf::kMajorMinor, LumoIf::kExtended, LumoIf::kExtendedWithInversions })
        for (const CkaDENZResultIf* grid :
             { static_cast<const CkaDENZResultIf*>(nullptr), static_cast<const CkaDENZResultIf*>(beats.get()) })
        {
            first->SetChordDictionaryType(type);
            second->SetChordDictionaryType(type);
            ASSERT_EQ(first->Process(grid), 0);
            ASSERT_EQ(second->Process(grid), 0);
            expectSameEntries(readResult(*first), readResult(*second));
        }
}

// The chunk keeps salience, not chords: an analysis stored before any decoding with the
// inversions dictionary still finds the bass notes.
TEST(LumoDataChunk, AChunkReDecodesWithTheInversionsDictionary)
{
    const auto mono = ChordTestSignals::makeVoicedProgression({ { { 60, 64, 67 }, 40, 1.5 },   // C over E
                                                                { { 55, 59, 62 }, 38, 1.5 } }, // G over D
                                                              44100.0);
    auto source = createEngine(44100.0f, 1);
    stream(*source, { mono }, 512);
    ASSERT_EQ(source->FinishPreProcess(), 0);
    // Process runs with the default dictionary before the chunk is taken; kExtended is the
    // default, as StatesGuardTheCallingOrder checks.
    ASSERT_EQ(source->Process(nullptr), 0);
    const auto bytes = chunkOf(*source);

    auto loaded = createEngine(44100.0f, 1, 10);
    ASSERT_EQ(loaded->SetDataChunk(bytes.data(), int(bytes.size())), 0);
    ASSERT_EQ(loaded->SetChordDictionaryType(LumoIf::kExtendedWithInversions), 0);
    ASSERT_EQ(loaded->Process(nullptr), 0);
    const auto entries = readResult(*loaded);
    // Each check falls in the middle of its 1.5 s chord.
    EXPECT_EQ(chordAt(entries, 0.75), "C:maj/3");
    EXPECT_EQ(chordAt(entries, 2.25), "G:maj/5");
}

TEST(LumoDataChunk, LoadingReplacesAProcessedAnalysis)
{
    auto source = analysedEngine();
    const auto bytes = chunkOf(*source);
    auto engine = createEngine(44100.0f, 1);
    // One second of silence, decoded, so the engine already holds a result when the chunk arrives.
    const std::vector<float> silence(44100, 0.0f);
    stream(*engine, { silence }, 512);
    engine->FinishPreProcess();
    ASSERT_EQ(engine->Process(nullptr), 0);

    ASSERT_EQ(engine->SetDataChunk(bytes.data(), int(bytes.size())), 0);
    EXPECT_TRUE(readResult(*engine).empty()); // a new Process is needed
    ASSERT_EQ(engine->Process(nullptr), 0);
    ASSERT_EQ(source->Process(nullptr), 0);
    // Both engines decode with the same default settings, so their entries must match exactly.
    expectSameEntries(readResult(*engine), readResult(*source));
}

TEST(LumoDataChunk, MalformedChunksAreRefusedAndChangeNothing)
{
    auto source = analysedEngine();
    const auto good = chunkOf(*source);
    const size_t t = 256, b = 112;
    // The observation count comes from the header, so the offsets below follow whatever length the
    // analysis produced.
    const size_t o = readBigEndian(good, 16);
    const size_t frequencies = 24 + o * 4 * (1 + t + b);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        // Added to the buffer length in the SetDataChunk call: −1 claims one byte fewer than the
        // bytes actually there.
        int sizeDelta = 0;
    };
    // Each case damages one copy of the good chunk. The first treble value sits at byte 24 + 4, so
    // 24 + 4 × 10 is the tenth treble value of frame 0. frequencies − 4 is the last bass value of
    // the last frame, and c.size() − 4 is the last bass frequency.
    const std::vector<Case> cases = {
        { "empty", [](auto& c) { c.clear(); } },
        { "header only, 23 bytes", [](auto& c) { c.resize(23); } },
        { "magic changed", [](auto& c) { c[1] = 'x'; } },
        { "size one short", [](auto&) {}, -1 },
        { "size one long", [](auto& c) { c.push_back(0); } },
        { "no treble pitches", [](auto& c) { writeBigEndian(c, 8, 0); } },
        { "negative bass pitches", [](auto& c) { writeBigEndian(c, 12, 0xFFFFFFFFu); } },
        { "no observations", [](auto& c) { writeBigEndian(c, 16, 0); } },
        { "huge observation count", [](auto& c) { writeBigEndian(c, 16, 0x7FFFFFFFu); } },
        { "counts that overflow 32 bits",
          [](auto& c) {
              // 2^30 treble pitches times 2^30 observations is 2^60 values, far past what 32-bit
              // arithmetic can hold.
              writeBigEndian(c, 8, 0x40000000u);
              writeBigEndian(c, 16, 0x40000000u);
          } },
        { "header counts for the wrong size", [](auto& c) { writeBigEndian(c, 12, 111); } },
        { "tuning too low", [](auto& c) { writeBigEndianFloat(c, 20, 427.0f); } },
        { "tuning not a number", [nan](auto& c) { writeBigEndianFloat(c, 20, nan); } },
        { "time stamp infinite", [inf](auto& c) { writeBigEndianFloat(c, 24, inf); } },
        { "pitch value not a number", [nan](auto& c) { writeBigEndianFloat(c, 24 + 4 * 10, nan); } },
        { "last bass value infinite", [inf, frequencies](auto& c) { writeBigEndianFloat(c, frequencies - 4, -inf); } },
        { "pitch frequency zero", [frequencies](auto& c) { writeBigEndianFloat(c, frequencies, 0.0f); } },
        { "pitch frequency negative",
          [frequencies, t](auto& c) { writeBigEndianFloat(c, frequencies + 4 * t, -220.0f); } },
        { "pitch frequency not a number", [nan](auto& c) { writeBigEndianFloat(c, c.size() - 4, nan); } },
    };

    // One target takes every case, so each refusal must leave it as it was: no chunk and nothing
    // to process.
    auto target = createEngine(44100.0f, 1);
    for (const auto& c : cases)
    {
        auto bytes = good;
        c.damage(bytes);
        const int size = int(bytes.size()) + c.sizeDelta;
        // An empty buffer is passed as a null pointer with size 0.
        EXPECT_EQ(target->SetDataChunk(bytes.empty() ? nullptr : bytes.data(), size), 7) << c.what;
        EXPECT_EQ(target->GetDataChunkSizeInBytes(), 0) << c.what;
        // 5 is what Process returns on an engine with no finished analysis, as before
        // FinishPreProcess.
        EXPECT_EQ(target->Process(nullptr), 5) << c.what;
    }

    // A loaded engine keeps its analysis when a later chunk is refused.
    ASSERT_EQ(target->SetDataChunk(good.data(), int(good.size())), 0);
    auto bad = good;
    // A zero first treble frequency, one of the refused cases above.
    writeBigEndianFloat(bad, frequencies, 0.0f);
    EXPECT_EQ(target->SetDataChunk(bad.data(), int(bad.size())), 7);
    EXPECT_EQ(chunkOf(*target), good);
}

// The compact chunk holds the same analysis without the salience's zeros: loaded, it gives
// back the plain chunk byte for byte, in well under half its size.
TEST(LumoDataChunk, TheCompactFormLoadsToTheSameAnalysis)
{
    auto source = analysedEngine();
    const auto plain = chunkOf(*source);
    std::vector<unsigned char> compact;
    // GetCompactDataChunk belongs to CLumo, not LumoIf, hence the cast; it fills the vector and
    // returns 0.
    ASSERT_EQ(dynamic_cast<const CLumo&>(*source).GetCompactDataChunk(compact), 0);
    // The compact chunk carries kCompactDataChunkVersion in its version word at bytes 4 to 7.
    EXPECT_EQ(readBigEndian(std::vector<std::uint8_t>(compact.begin(), compact.begin() + 8), 4),
              std::uint32_t(CLumo::kCompactDataChunkVersion));
    EXPECT_LT(compact.size(), plain.size() / 2);

    auto target = createEngine(44100.0f, 1);
    ASSERT_EQ(target->SetDataChunk(compact.data(), int(compact.size())), 0);
    EXPECT_EQ(chunkOf(*target), plain);

    // Damage anywhere is refused: cut, grown, a bit past the last pitch, a bit without its value.
    const size_t t = 256;
    // Frame 0's treble bit words start after the 24-byte header and its 4-byte time stamp, at byte
    // 28; 256 treble pitches take 256 / 32 = 8 words.
    const size_t firstWords = 24 + 4;      // after the header and the first time stamp
    const size_t trebleWords = firstWords; // 8 words of treble bits
    const size_t bassWordsOfFrame0 = [&] { // after the treble values of frame 0
        size_t set = 0;
        // Each set bit stands for one stored treble value, so frame 0's bass bit words start after
        // the 8 bit words plus 4 bytes per set bit; if 20 bits were set, that is 28 + 32 + 80 =
        // 140.
        for (size_t w = 0; w < t / 32; ++w)
            set += size_t(__builtin_popcount(
                readBigEndian(std::vector<std::uint8_t>(compact.begin(), compact.end()), trebleWords + 4 * w)));
        return trebleWords + 4 * (t / 32) + 4 * set;
    }();
    struct Case
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // 112 bass pitches fill 3.5 words, so the fourth bass word has spare bits; that word is
    // big-endian, so ORing 0x80 into its first byte sets its bit 31. With every treble bit set,
    // frame 0 claims 256 values that the bytes after it were not written to hold.
    const std::vector<Case> cases = {
        { "one byte short", [](auto& c) { c.pop_back(); } },
        { "one byte long", [](auto& c) { c.push_back(0); } },
        { "a bass bit past the 112th pitch",
          [&](auto& c) { c[bassWordsOfFrame0 + 4 * 3] |= 0x80; } }, // the fourth word's bit 31
        { "every treble bit of the first frame set",
          [&](auto& c) {
              for (size_t i = 0; i < 4 * (t / 32); ++i)
                  c[trebleWords + i] = 0xFF;
          } },
    };
    for (const auto& c : cases)
    {
        auto bytes = compact;
        c.damage(bytes);
        // A fresh engine per case, so each refusal is checked on an engine with nothing loaded.
        auto refusing = createEngine(44100.0f, 1);
        EXPECT_EQ(refusing->SetDataChunk(bytes.data(), int(bytes.size())), 7) << c.what;
        EXPECT_EQ(refusing->GetDataChunkSizeInBytes(), 0) << c.what;
    }
}
