/*
 * Runs the whole chord engine over synthetic audio. It covers decoding across sample rates,
 * channel counts, block sizes, dictionaries and beat grids, plus inversions, detuned input,
 * silence, an empty stream and a custom dictionary. It also pins down the return codes for calling
 * order, setting ranges and creation arguments, the version numbers, CLumo's probability-matrix
 * diagnostics, and that repeated decoding matches a fresh engine bit for bit. The decoding tests
 * follow one order: createEngine, stream, FinishPreProcess, optional settings, Process with or
 * without a beat grid, then readResult.
 */
#include "chord_engine/CLumo.h"
#include "chord_engine/LumoGlobals.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoDictionary.h"
#include "LumoEngineHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LumoTestHelpers;

namespace
{
// C, Am, F, G, two seconds each: chord changes at 2, 4 and 6 s.
const std::vector<ChordTestSignals::ChordSpan> kProgression = {
    { 0, false, 2.0 }, { 9, true, 2.0 }, { 5, false, 2.0 }, { 7, false, 2.0 }
};

// Names come from LumoGlobals::Chord rather than literal strings, so the checks follow the
// engine's own naming.
std::string nameOf(LumoGlobals::PitchClass root, LumoGlobals::ChordType type)
{
    return LumoGlobals::Chord(root, type).GetName();
}

std::vector<std::string> expectedNames()
{
    return { nameOf(LumoGlobals::kPitchClassC, LumoGlobals::kChordTypeMajor),
             nameOf(LumoGlobals::kPitchClassA, LumoGlobals::kChordTypeMinor),
             nameOf(LumoGlobals::kPitchClassF, LumoGlobals::kChordTypeMajor),
             nameOf(LumoGlobals::kPitchClassG, LumoGlobals::kChordTypeMajor) };
}

// Each chord holds the middle of its two seconds, and nothing else lasts long.
void expectProgression(const std::vector<Entry>& entries, const std::string& context)
{
    const auto names = expectedNames();
    // Checks 0.5, 1.0 and 1.5 s into each span, keeping half a second from every change so a
    // slightly early or late boundary does not fail; four chords may take at most ten entries.
    for (size_t i = 0; i < names.size(); ++i)
        for (double offset : { 0.5, 1.0, 1.5 })
            EXPECT_EQ(chordAt(entries, 2.0 * double(i) + offset), names[i])
                << context << " at " << 2.0 * double(i) + offset << " s";
    EXPECT_LE(entries.size(), 10u) << context;
}

struct StreamCase
{
    double sampleRate;
    int numChannels;
    int blockSize;
};

class LumoDecodesProgression : public ::testing::TestWithParam<StreamCase>
{
};
}

TEST_P(LumoDecodesProgression, InBothDictionariesWithAndWithoutBeats)
{
    // Each run makes numChannels copies of the same mono signal.
    const auto [sampleRate, numChannels, blockSize] = GetParam();
    const auto mono = ChordTestSignals::makeProgression(kProgression, sampleRate);
    const std::vector<std::vector<float>> channels(size_t(numChannels), mono);

    auto engine = createEngine(float(sampleRate), numChannels);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(stream(*engine, channels, blockSize), 0);
    ASSERT_EQ(engine->FinishPreProcess(), 0);
    // 0.35 lies inside the 0 to 1 range that SetBassWeight accepts.
    ASSERT_EQ(engine->SetBassWeight(0.35f), 0);

    const auto beats = makeBeats(0.5, 8.0);
    // Root-position chords stay in root position with the inversions.
    for (auto type : { LumoIf::kMajorMinor, LumoIf::kExtended, LumoIf::kExtendedWithInversions })
    {
        ASSERT_EQ(engine->SetChordDictionaryType(type), 0);
        const std::string context = "dictionary " + std::to_string(int(type));

        ASSERT_EQ(engine->Process(nullptr), 0);
        const auto frameBased = readResult(*engine);
        expectProgression(frameBased, context + " without beats");
        // Every other chord of the dictionary is listed as an alternative, so each entry has one
        // fewer than the dictionary's 25, 133 or 349 chords.
        const int numChords = type == LumoIf::kMajorMinor ? 25 : type == LumoIf::kExtended ? 133 : 349;
        for (const auto& e : frameBased)
            EXPECT_EQ(e.numAlternatives, numChords - 1);

        ASSERT_EQ(engine->Process(beats.get()), 0);
        const auto beatBased = readResult(*engine);
        expectProgression(beatBased, context + " with beats");
        for (const auto& e : beatBased)
        {
            // With a beat every 0.5 s, each entry must start on a beat: start / 0.5 must lie
            // within 1e-4 of a whole number, so 2.0 s gives beat 4.
            const double beatIndex = double(e.startSeconds) / 0.5;
            EXPECT_NEAR(beatIndex, std::round(beatIndex), 1e-4) << context << ": entry off the beat grid";
        }
    }
}

// Three rates, one or two channels, and block sizes besides 512 that put block boundaries
// elsewhere in the signal.
INSTANTIATE_TEST_SUITE_P(Streams, LumoDecodesProgression,
                         ::testing::Values(StreamCase { 44100.0, 2, 512 }, StreamCase { 44100.0, 2, 999 },
                                           StreamCase { 48000.0, 1, 512 }, StreamCase { 48000.0, 1, 1201 },
                                           StreamCase { 22050.0, 1, 512 }, StreamCase { 22050.0, 1, 333 }));

// C/E, Am/C, G7/F, F/C: the bass walks under triads; the seventh of G7 sounds only in the bass.
TEST(LumoEngine, InversionsDictionaryNamesTheRootAndTheSoundingBass)
{
    const double sampleRate = 44100.0;
    const std::vector<ChordTestSignals::VoicedChordSpan> progression = {
        { { 60, 64, 67 }, 40, 2.0 }, // C over E
        { { 57, 60, 64 }, 36, 2.0 }, // A minor over C
        { { 55, 59, 62 }, 29, 2.0 }, // G7 over F
        { { 53, 57, 60 }, 36, 2.0 }, // F over C
    };
    const auto mono = ChordTestSignals::makeVoicedProgression(progression, sampleRate);
    auto engine = createEngine(float(sampleRate), 1);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(stream(*engine, { mono }, 512), 0);
    ASSERT_EQ(engine->FinishPreProcess(), 0);

    using namespace LumoGlobals;
    const std::vector<Chord> expected = { Chord(kPitchClassC, kChordTypeMajor, kPitchClassE),
                                          Chord(kPitchClassA, kChordTypeMinor, kPitchClassC),
                                          Chord(kPitchClassG, kChordTypeSeventh, kPitchClassF),
                                          Chord(kPitchClassF, kChordTypeMajor, kPitchClassC) };
    const auto beats = makeBeats(0.5, 8.0);
    ASSERT_EQ(engine->SetChordDictionaryType(LumoIf::kExtendedWithInversions), 0);
    EXPECT_EQ(engine->GetChordDictionaryType(), LumoIf::kExtendedWithInversions);
    // Once frame-based and once on a half-second grid; the casts give the initializer list a
    // single pointer type.
    for (const CkaDENZResultIf* grid : { (const CkaDENZResultIf*) nullptr, (const CkaDENZResultIf*) beats.get() })
    {
        ASSERT_EQ(engine->Process(grid), 0);
        LumoResultIf* raw = nullptr;
        LumoResultIf::CreateInstance(raw);
        ResultPtr result(raw);
        ASSERT_EQ(engine->GetResult(result.get(), false), 0);
        for (size_t i = 0; i < expected.size(); ++i)
            for (double offset : { 0.5, 1.0, 1.5 })
            {
                const double t = 2.0 * double(i) + offset;
                // Default-constructed, so a time before every entry reads as the default chord;
                // the loop keeps the last entry starting at or before t, as chordAt does.
                Chord found;
                for (int e = 0; e < result->GetNumEntries(); ++e)
                    if (result->GetEntry(e).GetStartTimeInS() <= t)
                        found = result->GetEntry(e).GetChord();
                EXPECT_EQ(found.GetName(), expected[i].GetName()) << "at " << t << " s, beats " << (grid != nullptr);
                // Name, root and bass are compared separately, so a chord named right but with the
                // wrong bass pitch still fails.
                EXPECT_EQ(found.GetRootPitch(), expected[i].GetRootPitch());
                EXPECT_EQ(found.GetBassPitch(), expected[i].GetBassPitch());
            }
        EXPECT_LE(result->GetNumEntries(), 10);
    }

    // The other dictionaries know no bass: every chord they name is in root position.
    for (auto type : { LumoIf::kMajorMinor, LumoIf::kExtended })
    {
        ASSERT_EQ(engine->SetChordDictionaryType(type), 0);
        ASSERT_EQ(engine->Process(nullptr), 0);
        for (const auto& e : readResult(*engine))
            EXPECT_EQ(e.name.find('/'), std::string::npos) << e.name;
    }
}

TEST(LumoEngine, DecodesAProgressionTuned25CentsSharp)
{
    // 2^(25/1200) ≈ 1.01455, so the signal is tuned to about 446.4 Hz.
    const double tuning = 440.0 * std::pow(2.0, 25.0 / 1200.0);
    const auto mono = ChordTestSignals::makeProgression(kProgression, 44100.0, tuning);
    auto engine = createEngine(44100.0f, 2);
    ASSERT_EQ(stream(*engine, { mono, mono }, 512), 0);
    ASSERT_EQ(engine->FinishPreProcess(), 0);
    float estimate = 0.0f;
    ASSERT_EQ(engine->GetTuningFrequency(estimate), 0);
    // The phase method is coarse (three bins per semitone): within 8 cents.
    EXPECT_NEAR(1200.0 * std::log2(estimate / 440.0), 25.0, 8.0);
    for (auto type : { LumoIf::kMajorMinor, LumoIf::kExtended })
    {
        engine->SetChordDictionaryType(type);
        ASSERT_EQ(engine->Process(nullptr), 0);
        expectProgression(readResult(*engine), "sharp, dictionary " + std::to_string(int(type)));
    }
}

TEST(LumoEngine, SilenceDecodesAsNoChord)
{
    auto engine = createEngine(44100.0f, 1);
    const std::vector<float> silence(44100 * 2, 0.0f);
    ASSERT_EQ(stream(*engine, { silence }, 512), 0);
    ASSERT_EQ(engine->FinishPreProcess(), 0);
    ASSERT_EQ(engine->Process(nullptr), 0);
    const auto entries = readResult(*engine);
    // Two seconds of zeros give exactly one entry, the default chord, starting at 0.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, LumoGlobals::Chord().GetName());
    EXPECT_EQ(entries[0].startSeconds, 0.0f);
}

TEST(LumoEngine, EmptyStreamStillDecodes)
{
    auto engine = createEngine(44100.0f, 2);
    // With no audio at all, FinishPreProcess and Process still succeed and give one entry.
    ASSERT_EQ(engine->FinishPreProcess(), 0);
    ASSERT_EQ(engine->Process(nullptr), 0);
    EXPECT_EQ(readResult(*engine).size(), 1u);

    // One frame gives no frame period for a beat grid; decoding must still succeed.
    const auto beats = makeBeats(0.5, 2.0);
    ASSERT_EQ(engine->Process(beats.get()), 0);
    const auto entries = readResult(*engine);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].startSeconds, 0.0f);
}

TEST(LumoEngine, CustomDictionaryRestrictsTheChoice)
{
    const auto mono = ChordTestSignals::makeProgression(kProgression, 44100.0);
    auto engine = createEngine(44100.0f, 1);
    ASSERT_EQ(stream(*engine, { mono }, 512), 0);
    ASSERT_EQ(engine->FinishPreProcess(), 0);

    // Two chords with equal weight 1.0; setting the dictionary switches the type to kCustom.
    LumoDictionary dictionary;
    dictionary.AddChord(LumoGlobals::Chord(LumoGlobals::kPitchClassC, LumoGlobals::kChordTypeMajor), 1.0f);
    dictionary.AddChord(LumoGlobals::Chord(LumoGlobals::kPitchClassG, LumoGlobals::kChordTypeMajor), 1.0f);
    ASSERT_EQ(engine->SetCustomChordDictionary(&dictionary), 0);
    EXPECT_EQ(engine->GetChordDictionaryType(), LumoIf::kCustom);
    ASSERT_EQ(engine->Process(nullptr), 0);
    const auto entries = readResult(*engine);
    const std::string c = nameOf(LumoGlobals::kPitchClassC, LumoGlobals::kChordTypeMajor);
    const std::string g = nameOf(LumoGlobals::kPitchClassG, LumoGlobals::kChordTypeMajor);
    const std::string none = LumoGlobals::Chord().GetName();
    // Only C, G or the no-chord name may appear; C must hold at 1 s and G at 7 s, where those
    // chords sound.
    for (const auto& e : entries)
    {
        EXPECT_TRUE(e.name == c || e.name == g || e.name == none) << e.name;
        EXPECT_EQ(e.numAlternatives, 2); // C, G and the added no-chord
    }
    EXPECT_EQ(chordAt(entries, 1.0), c);
    EXPECT_EQ(chordAt(entries, 7.0), g);
}

TEST(LumoEngine, StatesGuardTheCallingOrder)
{
    // Codes by calling order: 5 before FinishPreProcess, 6 from GetResult before any Process, 2
    // for bad arguments, 3 for PreProcess or FinishPreProcess after FinishPreProcess; a new engine
    // starts with kExtended.
    auto engine = createEngine(44100.0f, 1);
    float hz = 0.0f;
    EXPECT_EQ(engine->Process(nullptr), 5);
    EXPECT_EQ(engine->GetTuningFrequency(hz), 5);
    EXPECT_EQ(readResult(*engine).size(), 0u);
    LumoIf::ChordDictionaryType typeBefore = engine->GetChordDictionaryType();
    EXPECT_EQ(typeBefore, LumoIf::kExtended);

    LumoResultIf* rawResult = nullptr;
    LumoResultIf::CreateInstance(rawResult);
    ResultPtr result(rawResult);
    EXPECT_EQ(engine->GetResult(result.get(), false), 6);

    // One call accepts up to 16384 frames and refuses one more; zero frames are accepted, while a
    // negative count, a null channel array and a null channel pointer are refused.
    std::vector<float> block(16385, 0.1f);
    const float* pointer = block.data();
    EXPECT_EQ(engine->PreProcess(&pointer, 16385), 2);
    EXPECT_EQ(engine->PreProcess(&pointer, 16384), 0);
    EXPECT_EQ(engine->PreProcess(&pointer, 0), 0);
    EXPECT_EQ(engine->PreProcess(&pointer, -1), 2);
    EXPECT_EQ(engine->PreProcess(nullptr, 512), 2);
    const float* nullChannel = nullptr;
    EXPECT_EQ(engine->PreProcess(&nullChannel, 512), 2);

    EXPECT_EQ(engine->FinishPreProcess(), 0);
    EXPECT_EQ(engine->PreProcess(&pointer, 512), 3);
    EXPECT_EQ(engine->FinishPreProcess(), 3);
    // Even from 16384 constant samples the estimate lies within 427.47 to 452.9 Hz, inside the 427
    // and 453 that SetTuningFrequency refuses.
    EXPECT_EQ(engine->GetTuningFrequency(hz), 0);
    EXPECT_GE(hz, 427.47f);
    EXPECT_LE(hz, 452.9f);
    // A finished preprocessing alone does not give a result; GetResult needs a Process call first.
    EXPECT_EQ(engine->GetResult(result.get(), false), 6);
    EXPECT_EQ(engine->Process(nullptr), 0);
    EXPECT_EQ(engine->GetResult(result.get(), false), 0);
    // A null result object is refused with 2, even after a successful decode.
    EXPECT_EQ(engine->GetResult(nullptr, false), 2);
}

TEST(LumoEngine, SettingsAreRangeChecked)
{
    auto engine = createEngine(44100.0f, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LumoGlobals::Key cMajor(LumoGlobals::kPitchClassC, LumoGlobals::kKeyTypeMajor);

    // The bass weight takes 0 to 1 inclusive; NaN is refused as well.
    EXPECT_EQ(engine->SetBassWeight(1.2f), 2);
    EXPECT_EQ(engine->SetBassWeight(-0.01f), 2);
    EXPECT_EQ(engine->SetBassWeight(nan), 2);
    EXPECT_EQ(engine->SetBassWeight(0.0f), 0);
    EXPECT_EQ(engine->SetBassWeight(1.0f), 0);

    EXPECT_EQ(engine->SetKey(cMajor, -0.1f), 2);
    EXPECT_EQ(engine->SetKey(cMajor, 1.1f), 2);
    EXPECT_EQ(engine->SetKey(cMajor, nan), 2);
    EXPECT_EQ(engine->SetKey(cMajor, 1.0f), 0);
    // Key() has no root, so only a weight of 0 is accepted with it.
    EXPECT_EQ(engine->SetKey(LumoGlobals::Key(), 0.5f), 2); // no root: no key prior
    EXPECT_EQ(engine->SetKey(LumoGlobals::Key(), 0.0f), 0);

    EXPECT_EQ(engine->SetTuningFrequency(440.0f), 0);
    EXPECT_EQ(engine->SetTuningFrequency(427.0f), 2);
    EXPECT_EQ(engine->SetTuningFrequency(453.0f), 2);
    EXPECT_EQ(engine->SetTuningFrequency(nan), 2);

    EXPECT_EQ(engine->SetChordDictionaryType(LumoIf::kMajorMinor), 0);
    // kCustom is reached only through SetCustomChordDictionary; values outside the enum are
    // refused, and no refused call changes the type set before.
    EXPECT_EQ(engine->SetChordDictionaryType(LumoIf::kCustom), 2);
    EXPECT_EQ(engine->SetChordDictionaryType(static_cast<LumoIf::ChordDictionaryType>(7)), 2);
    EXPECT_EQ(engine->SetChordDictionaryType(static_cast<LumoIf::ChordDictionaryType>(-1)), 2);
    EXPECT_EQ(engine->GetChordDictionaryType(), LumoIf::kMajorMinor);
    EXPECT_EQ(engine->SetCustomChordDictionary(nullptr), 2);
    EXPECT_EQ(engine->GetChordDictionaryType(), LumoIf::kMajorMinor);
}

TEST(LumoEngine, CreationRefusesUnusableArguments)
{
    struct Case
    {
        float rate;
        int size;
        int channels;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case breaks one argument: a rate that is zero, negative, NaN, infinite, below 1000 or
    // above 768000 Hz, a zero file size or zero channels.
    for (const auto& c :
         { Case { 0.0f, 1000, 1 }, Case { -44100.0f, 1000, 1 }, Case { nan, 1000, 1 }, Case { inf, 1000, 1 },
           Case { 999.0f, 1000, 1 }, Case { 768001.0f, 1000, 1 }, Case { 44100.0f, 0, 1 }, Case { 44100.0f, 1000, 0 } })
    {
        // A non-null sentinel that is never dereferenced shows that a refused creation leaves the
        // output pointer untouched.
        LumoIf* sentinel = reinterpret_cast<LumoIf*>(0x1);
        LumoIf* out = sentinel;
        EXPECT_EQ(LumoIf::CreateInstance(out, c.rate, c.size, c.channels), 2)
            << c.rate << " " << c.size << " " << c.channels;
        EXPECT_EQ(out, sentinel);
    }
    // The limits 1000 and 768000 Hz themselves are accepted, even with a file size of one frame.
    for (float rate : { 1000.0f, 768000.0f })
    {
        LumoIf* out = nullptr;
        EXPECT_EQ(LumoIf::CreateInstance(out, rate, 1, 1), 0) << rate;
        EXPECT_NE(out, nullptr);
        LumoIf::DestroyInstance(out);
        // DestroyInstance also sets the caller's pointer to null.
        EXPECT_EQ(out, nullptr);
    }
}

TEST(LumoEngine, VersionAndBuildDate)
{
    // Pins the numbers GetVersion reports; an unknown VersionType gives 0, and GetBuildDate must
    // return a fixed string.
    EXPECT_EQ(LumoIf::GetVersion(LumoIf::kMajor), 1);
    EXPECT_EQ(LumoIf::GetVersion(LumoIf::kMinor), 4);
    EXPECT_EQ(LumoIf::GetVersion(LumoIf::kPatch), 2);
    EXPECT_EQ(LumoIf::GetVersion(LumoIf::kBuild), 27486);
    EXPECT_EQ(LumoIf::GetVersion(static_cast<LumoIf::VersionType>(4)), 0);
    EXPECT_STREQ(LumoIf::GetBuildDate(), "Dec 16 2021");
}

TEST(LumoEngine, DiagnosticsDescribeTheLastDecoding)
{
    auto engine = createEngine(44100.0f, 1);
    // The diagnostics belong to CLumo, so they are reached through dynamic_cast.
    auto* frame = dynamic_cast<CLumo*>(engine.get());
    ASSERT_NE(frame, nullptr);
    // An engine that has seen no audio has no analysis blocks.
    EXPECT_EQ(frame->GetNumAnalysisBlocks(), 0);

    const auto mono = ChordTestSignals::makeProgression({ { 0, false, 1.0 } }, 44100.0);
    ASSERT_EQ(stream(*engine, { mono }, 512), 0);
    ASSERT_EQ(engine->FinishPreProcess(), 0);
    engine->SetChordDictionaryType(LumoIf::kMajorMinor);
    // Set before Process, so that decode keeps its probability matrix.
    frame->SetKeepProbabilityMatrix(true);
    ASSERT_EQ(engine->Process(nullptr), 0);
    // 25 Viterbi states for kMajorMinor, one per chord of that dictionary.
    EXPECT_EQ(frame->GetNumViterbiStates(), 25);
    const int numFrames = frame->GetNumAnalysisBlocks();
    // One second at a 512-sample hop of 11025 Hz is 11025 / 512 ≈ 21.5 frames.
    ASSERT_GT(numFrames, 15); // one second: about 22 frames

    std::vector<std::vector<float>> rows(size_t(numFrames), std::vector<float>(25));
    std::vector<float*> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    // GetProbabilityMatrix writes one row of 25 values through each pointer.
    frame->GetProbabilityMatrix(pointers.data());
    for (const auto& row : rows)
    {
        float sum = 0.0f;
        for (float p : row)
            sum += p;
        EXPECT_NEAR(sum, 1.0f, 1e-4f); // each frame normalised to unit L1 norm
    }
}

// A re-decode reuses the previous decoder's tables, grown or shrunk to the new dictionary;
// what it gives must be what a fresh engine gives, to the bit.
TEST(LumoEngine, ReDecodingGivesWhatAFreshEngineGives)
{
    const double sampleRate = 22050.0;
    const auto mono = ChordTestSignals::makeProgression(kProgression, sampleRate);
    const auto beats = makeBeats(0.5, 8.0);
    // Every engine gets the same audio, FinishPreProcess and a kept matrix, so any difference
    // comes only from what was decoded before.
    auto prepare = [&] {
        auto engine = createEngine(float(sampleRate), 1);
        EXPECT_EQ(stream(*engine, { mono }, 512), 0);
        EXPECT_EQ(engine->FinishPreProcess(), 0);
        dynamic_cast<CLumo&>(*engine).SetKeepProbabilityMatrix(true);
        return engine;
    };
    auto matrixOf = [](const LumoIf& engine) {
        const auto& lumo = dynamic_cast<const CLumo&>(engine);
        const int numStates = lumo.GetNumViterbiStates();
        // One contiguous buffer with a row pointer per analysis block, so whole matrices compare
        // with a single vector ==.
        std::vector<float> values(size_t(lumo.GetNumAnalysisBlocks() * numStates));
        std::vector<float*> rows;
        for (int f = 0; f < lumo.GetNumAnalysisBlocks(); ++f)
            rows.push_back(values.data() + f * numStates);
        lumo.GetProbabilityMatrix(rows.data());
        return values;
    };

    auto reused = prepare();
    // Grown from nothing, shrunk to the 25 chords, grown back to 349, then with beats.
    for (auto type : { LumoIf::kExtendedWithInversions, LumoIf::kMajorMinor, LumoIf::kExtendedWithInversions })
    {
        ASSERT_EQ(reused->SetChordDictionaryType(type), 0);
        ASSERT_EQ(reused->Process(nullptr), 0);
    }
    // reused ends on the same dictionary and grid as fresh, after three frame-based decodes with
    // other table sizes.
    ASSERT_EQ(reused->Process(beats.get()), 0);

    auto fresh = prepare();
    ASSERT_EQ(fresh->SetChordDictionaryType(LumoIf::kExtendedWithInversions), 0);
    ASSERT_EQ(fresh->Process(beats.get()), 0);

    const auto a = readResult(*reused), b = readResult(*fresh);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].startSeconds, b[i].startSeconds) << i;
        EXPECT_EQ(a[i].name, b[i].name) << i;
        EXPECT_EQ(a[i].probability, b[i].probability) << i;
        EXPECT_EQ(a[i].numAlternatives, b[i].numAlternatives) << i;
    }
    // Entries and probability matrices must agree exactly, with no tolerance.
    EXPECT_EQ(matrixOf(*reused), matrixOf(*fresh));
}
