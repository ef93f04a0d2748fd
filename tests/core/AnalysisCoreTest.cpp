/*
 * Tests for `AnalysisCore`, which takes audio through prepare(), process() and finish() and yields
 * chords, key, beats and chroma. A synthetic progression at 22050 Hz is analysed once into a
 * shared reference; most tests compare other runs against it, varying block size, channel count,
 * settings or restored state. Other tests cover refusals and messages: unsupported rates or
 * channel counts, calls made out of order, bad decode settings and damaged stored data. They also
 * check that decode() can re-read a kept or restored analysis and must then match a fresh analysis
 * with the same settings.
 */
#include "core/AnalysisCore.h"
#include "tests/core/CoreTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

using namespace CoreTestSignals;

namespace
{
// Default settings with beat tracking off; this is the baseline for what "chords without beats"
// must equal.
AnalysisSettings beatsOff()
{
    AnalysisSettings settings;
    settings.beats = false;
    return settings;
}

// Default settings apart from the chosen beat-engine variant.
AnalysisSettings withBeatEngine(AnalysisCore::BeatEngineVersion version)
{
    AnalysisSettings settings;
    settings.beatEngine = version;
    return settings;
}

constexpr double kRate = 22050.0;

// Built once through a function-local static and shared by every test in this file.
const std::vector<float>& testSignal()
{
    static const auto signal = progression(kRate);
    return signal;
}

// Analysed once at first use: 2 channels in blocks of 512. Through expectSame, every other run is
// measured against this result.
const ChordAnalysis& referenceAnalysis()
{
    static const ChordAnalysis reference = [] {
        AnalysisCore core;
        return analyse(core, channels(testSignal(), 2), kRate, 512);
    }();
    return reference;
}
}

TEST(AnalysisCore, FindsTheProgressionWithBeatsInTheBar)
{
    const auto& result = referenceAnalysis();
    EXPECT_TRUE(containsInOrder(changes(result), expectedChanges()));
    EXPECT_EQ(result.sampleRate, kRate);
    EXPECT_EQ(result.lengthInFrames, (long long) testSignal().size());
    EXPECT_NEAR(result.durationSeconds, 16.0, 0.01);
    EXPECT_NEAR(result.tuningFrequencyHz, 440.0f, 3.0f);
    EXPECT_EQ(result.chordEngineVersion, "1.4.2.27486");
    EXPECT_EQ(result.beatEngineVersion, "3.2.9.27026-v5.1");

    // Contiguous chords from the first start to the end of the audio.
    ASSERT_FALSE(result.chords.empty());
    // Each chord ends exactly where the next begins, so the chords have no gaps or overlaps.
    for (size_t i = 0; i + 1 < result.chords.size(); ++i)
        EXPECT_EQ(result.chords[i].endSeconds, result.chords[i + 1].startSeconds);
    // The last chord runs to the exact end of the audio.
    EXPECT_EQ(result.chords.back().endSeconds, result.durationSeconds);
    for (const auto& chord : result.chords)
    {
        // At most three alternatives per chord, and none repeats the chord's own label.
        EXPECT_LE(chord.alternatives.size(), 3u);
        for (const auto& alternative : chord.alternatives)
            EXPECT_NE(alternative.label, chord.label);
    }

    // 120 BPM: beats half a second apart, counted round the bar from the downbeat.
    ASSERT_TRUE(result.hasBeatGrid);
    ASSERT_GT(result.beats.size(), 20u);
    EXPECT_NEAR(result.tempoBpm, 120.0f, 3.0f);
    ASSERT_GT(result.beatsPerBar, 0);
    ASSERT_LT(result.firstDownbeat, (int) result.beats.size());
    EXPECT_EQ(result.beats[(size_t) result.firstDownbeat].positionInBar, 1);
    for (size_t i = 1; i < result.beats.size(); ++i)
    {
        EXPECT_NEAR(result.beats[i].seconds - result.beats[i - 1].seconds, 0.5, 0.05);
        // Positions wrap round the bar. With 4 beats per bar, 4 % 4 + 1 = 1 starts a new bar and 1
        // % 4 + 1 = 2 follows the downbeat.
        EXPECT_EQ(result.beats[i].positionInBar, result.beats[i - 1].positionInBar % result.beatsPerBar + 1);
    }
}

TEST(AnalysisCore, AnyBlockSizeGivesTheSameResult)
{
    // The sizes include 1, sizes either side of 512, and the whole signal as one block. All must
    // give the reference result, so how the audio is split must never change the analysis.
    for (int blockSize : { 1, 511, 512, 513, 1000, 65536, (int) testSignal().size() })
    {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        AnalysisCore core;
        expectSame(analyse(core, channels(testSignal(), 2), kRate, blockSize), referenceAnalysis());
    }
}

TEST(AnalysisCore, ChannelLayoutsOfTheSameSignalGiveTheSameChords)
{
    // Mono, stereo and 6-channel versions of the same signal must give the reference labels, and
    // each result reports its own channel count.
    for (int numChannels : { 1, 2, 6 })
    {
        SCOPED_TRACE(std::to_string(numChannels) + " channels");
        AnalysisCore core;
        const auto result = analyse(core, channels(testSignal(), numChannels), kRate, 4096);
        EXPECT_EQ(result.numChannels, numChannels);
        EXPECT_EQ(labels(result), labels(referenceAnalysis()));
        EXPECT_TRUE(containsInOrder(changes(result), expectedChanges()));
    }
}

TEST(AnalysisCore, BelowTheBeatTrackersRateChordsComeWithoutBeatsAndAClearWarning)
{
    // 8000 Hz is accepted for chords but is below the beat tracker's 11025 Hz minimum. The
    // analysis therefore succeeds with a warning, not an error, and has no beat grid.
    const double rate = 8000.0;
    AnalysisCore core;
    const auto result = analyse(core, channels(progression(rate), 1), rate, 700);
    EXPECT_EQ(core.warnings(), "sample rate 8000 Hz is below the beat tracker's minimum of 11025 Hz: chords without "
                               "beats (error code 1000001)");
    EXPECT_TRUE(core.errorMessage().empty()) << core.errorMessage();
    EXPECT_FALSE(result.hasBeatGrid);
    EXPECT_TRUE(result.beats.empty());
    EXPECT_TRUE(containsInOrder(changes(result), expectedChanges()));
    // The program's wording of the same failure stays for the window.
    EXPECT_EQ(core.engineLog(), "CkaDENZ_If::CreateInstance() failed with error code 1000001. ");
}

// The beat tracker counts samples in 32 bits; audio that runs past its limit (hours at
// high rates) must not reach it. Lowered here so a few seconds stand for those hours.
TEST(AnalysisCore, AudioPastTheBeatTrackersCountGetsChordsWithoutBeatsAndAWarning)
{
    const auto signalChannels = channels(testSignal(), 2);
    const auto length = (long long) testSignal().size();

    AnalysisCore withinLimit;
    // A limit equal to the length still tracks beats, so audio exactly at the limit is allowed.
    withinLimit.setBeatTrackingFrameLimit(length);
    expectSame(analyse(withinLimit, signalChannels, kRate, 512), referenceAnalysis());
    EXPECT_TRUE(withinLimit.warnings().empty()) << withinLimit.warnings();

    AnalysisCore pastLimit;
    // With half the length as the limit, beats are dropped with a warning naming that limit, while
    // lengthInFrames still shows the whole audio was read for chords.
    pastLimit.setBeatTrackingFrameLimit(length / 2);
    const auto result = analyse(pastLimit, signalChannels, kRate, 512);
    EXPECT_EQ(pastLimit.warnings(), "the audio is longer than the beat tracker can count at 22050 Hz ("
                                        + std::to_string(length / 2) + " frames): chords without beats");
    EXPECT_TRUE(pastLimit.errorMessage().empty()) << pastLimit.errorMessage();
    EXPECT_FALSE(result.hasBeatGrid);
    EXPECT_TRUE(result.beats.empty());
    EXPECT_EQ(result.lengthInFrames, length);

    // The same chords as an analysis that never tracked beats.
    AnalysisCore withoutBeats;
    withoutBeats.configure(beatsOff());
    // Chords when the beat tracker is skipped must equal chords with beat tracking switched off in
    // the settings.
    EXPECT_EQ(labels(result), labels(analyse(withoutBeats, signalChannels, kRate, 512)));
    EXPECT_TRUE(containsInOrder(changes(result), expectedChanges()));
}

TEST(AnalysisCore, AtTheHighestRateChordsAndBeatsAreFound)
{
    // The top accepted rate, 768000 Hz, analysed in large blocks, must still produce beats without
    // a warning.
    const double rate = AnalysisCore::kMaxSampleRate;
    AnalysisCore core;
    const auto result = analyse(core, channels(progression(rate), 1), rate, 16384);
    EXPECT_TRUE(core.warnings().empty()) << core.warnings();
    EXPECT_TRUE(containsInOrder(changes(result), expectedChanges()));
    EXPECT_TRUE(result.hasBeatGrid);
    EXPECT_NEAR(result.durationSeconds, 16.0, 0.01);
}

TEST(AnalysisCore, RefusesWhatTheChordEngineCannotTakeWithTheReason)
{
    struct Case
    {
        double sampleRate;
        int numChannels;
        const char* message; // whole, or the start of one closed by the engine's code
    };
    // Rates just below 8000 and above 768000 are refused, as is NaN, which fails both range
    // checks. Zero or negative channel counts are refused with the engine's code 2.
    const Case cases[] = {
        { 500.0, 1, "sample rate 500 Hz is not supported (8000-768000 Hz)" },
        { 7999.0, 1, "sample rate 7999 Hz is not supported (8000-768000 Hz)" },
        { 800000.0, 2, "sample rate 800000 Hz is not supported (8000-768000 Hz)" },
        { std::nan(""), 2, "sample rate nan Hz is not supported (8000-768000 Hz)" },
        { 44100.0, 0, "no audio channels (error code 2)" },
        { 44100.0, -3, "no audio channels (error code 2)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        AnalysisCore core;
        // After a refused prepare, process, finish and hasResult all fail, even though process is
        // handed a null channel pointer.
        EXPECT_FALSE(core.prepare(c.sampleRate, c.numChannels));
        EXPECT_EQ(core.errorMessage(), c.message);
        const float* none[1] = { nullptr };
        EXPECT_FALSE(core.process(none, 1));
        EXPECT_FALSE(core.finish());
        EXPECT_FALSE(core.hasResult());
    }
}

TEST(AnalysisCore, CallsOutOfOrderOrWithoutDataFailWithAMessage)
{
    AnalysisCore core;
    const float sample = 0.0f;
    const float* one[1] = { &sample };
    // Calling process before prepare fails with a message that says to prepare first. Decode
    // before any analysis fails, and there is no data chunk.
    EXPECT_FALSE(core.process(one, 1));
    EXPECT_NE(core.errorMessage().find("prepare() first"), std::string::npos);
    EXPECT_FALSE(core.finish());
    EXPECT_FALSE(core.decode(DecodeSettings()));
    EXPECT_NE(core.errorMessage().find("no analysis to decode"), std::string::npos);
    EXPECT_TRUE(core.dataChunk().empty());

    ASSERT_TRUE(core.prepare(kRate, 2));
    const float* missing[2] = { &sample, nullptr };
    // Once prepared, a null channel pointer, a null array and a negative count each fail. Zero
    // frames with a null array is accepted, so an empty call needs no data.
    EXPECT_FALSE(core.process(missing, 1));
    EXPECT_NE(core.errorMessage().find("missing channel data"), std::string::npos);
    EXPECT_FALSE(core.process(nullptr, 1));
    EXPECT_FALSE(core.process(one, -1));
    EXPECT_TRUE(core.process(nullptr, 0));
}

// Finishing with no audio at all still succeeds, giving zero duration and no beat grid.
TEST(AnalysisCore, NoAudioAtAllStillFinishesWithAnEmptyResult)
{
    AnalysisCore core;
    ASSERT_TRUE(core.prepare(44100.0, 2));
    EXPECT_TRUE(core.finish()) << core.errorMessage();
    EXPECT_EQ(core.result().durationSeconds, 0.0);
    EXPECT_FALSE(core.result().hasBeatGrid);
}

// Each decode of a kept analysis must equal a fresh analysis configured with the same
// DecodeSettings. The cases cover triads only, a given minor key on pitch class 9 with key and
// bass weights and merging, inversions, an estimated key, context decoding on, and inversions with
// context off.
TEST(AnalysisCore, ReDecodingEqualsAFreshAnalysisWithThoseSettings)
{
    AnalysisCore kept;
    analyse(kept, channels(testSignal(), 2), kRate);

    DecodeSettings majorMinor;
    majorMinor.extendedDictionary = false;
    DecodeSettings keyed;
    keyed.keyRootPitchClass = 9;
    keyed.keyIsMinor = true;
    keyed.keyWeight = 0.8f;
    keyed.bassWeight = 0.5f;
    keyed.merge = true;
    DecodeSettings inversions;
    inversions.withInversions = true;
    DecodeSettings estimatedKey;
    estimatedKey.autoKey = true;
    DecodeSettings inContext;
    inContext.context = ContextDecoding::on;
    DecodeSettings plainInversions = inversions;
    plainInversions.context = ContextDecoding::off;
    for (const auto& settings : { majorMinor, keyed, inversions, estimatedKey, inContext, plainInversions })
    {
        ASSERT_TRUE(kept.decode(settings)) << kept.errorMessage();
        AnalysisCore fresh;
        AnalysisSettings decoding;
        decoding.decode = settings;
        fresh.configure(decoding);
        expectSame(kept.result(), analyse(fresh, channels(testSignal(), 2), kRate));
    }
    // The kept analysis is unchanged by all that: the program's decoding comes back, and a
    // key of an earlier decoding does not linger.
    ASSERT_TRUE(kept.decode(DecodeSettings()));
    expectSame(kept.result(), referenceAnalysis());
    for (const auto& chord : kept.result().chords)
        EXPECT_TRUE(chord.label == "N" || chord.label.find(':') != std::string::npos) << chord.label;
}

TEST(AnalysisCore, TheKeyIsFoundAndTheChordsAreReadInIt)
{
    const auto& analysis = referenceAnalysis();
    // The progression is read as C major, with one key segment covering the whole duration.
    EXPECT_EQ(analysis.key.label, "C:maj");
    EXPECT_EQ(analysis.key.name, "C major");
    EXPECT_GT(analysis.key.confidence, 0.0f);
    ASSERT_EQ(analysis.keys.size(), 1u);
    EXPECT_EQ(analysis.keys[0].label, "C:maj");
    EXPECT_EQ(analysis.keys[0].startSeconds, 0.0);
    EXPECT_EQ(analysis.keys[0].endSeconds, analysis.durationSeconds);
    const std::map<std::string, std::string> numerals {
        { "C:maj", "I" }, { "G:maj", "V" }, { "A:min", "vi" }, { "F:maj", "IV" }, { "N", "" }
    };
    for (const auto& chord : analysis.chords)
    {
        EXPECT_EQ(chord.name, chord.label); // no accidentals in C major
        // Only the four expected chords are checked against their numerals; any other label found
        // is skipped.
        if (numerals.count(chord.label))
        {
            EXPECT_EQ(chord.numeral, numerals.at(chord.label)) << chord.label;
        }
    }

    // The estimated key decodes as that key given by hand.
    AnalysisCore core;
    analyse(core, channels(testSignal(), 2), kRate);
    DecodeSettings estimated;
    estimated.autoKey = true;
    DecodeSettings given;
    // Root 0 is the key the estimate finds here (C major), so decoding with the estimated key and
    // with that key given by hand must match.
    given.keyRootPitchClass = 0;
    ASSERT_TRUE(core.decode(estimated)) << core.errorMessage();
    const auto withEstimated = core.result();
    ASSERT_TRUE(core.decode(given)) << core.errorMessage();
    expectSame(withEstimated, core.result());
}

TEST(AnalysisCore, MajorMinorDecodingUsesOnlyTriads)
{
    AnalysisCore core;
    analyse(core, channels(testSignal(), 2), kRate);
    DecodeSettings settings;
    settings.extendedDictionary = false;
    ASSERT_TRUE(core.decode(settings));
    for (const auto& chord : core.result().chords)
        EXPECT_TRUE(chord.label == "N" || chord.label.substr(chord.label.size() - 4) == ":maj"
                    || chord.label.substr(chord.label.size() - 4) == ":min")
            << chord.label;
}

TEST(AnalysisCore, ABadDecodingSettingFailsAndKeepsThePreviousResult)
{
    AnalysisCore core;
    analyse(core, channels(testSignal(), 2), kRate);
    // A bass weight of 1.5, a negative key weight and root pitch class 12 are each refused. Each
    // refusal leaves the previous result in place, and a default decode afterwards still works.
    DecodeSettings badBass;
    badBass.bassWeight = 1.5f;
    DecodeSettings badKeyWeight;
    badKeyWeight.keyRootPitchClass = 0;
    badKeyWeight.keyWeight = -0.5f;
    DecodeSettings badRoot;
    badRoot.keyRootPitchClass = 12;
    for (const auto& settings : { badBass, badKeyWeight, badRoot })
    {
        EXPECT_FALSE(core.decode(settings));
        EXPECT_FALSE(core.errorMessage().empty());
        expectSame(core.result(), referenceAnalysis());
    }
    EXPECT_TRUE(core.decode(DecodeSettings())) << core.errorMessage();
}

TEST(AnalysisCore, TheDataChunkAndStoredBeatsDecodeToTheSameResult)
{
    AnalysisCore original;
    analyse(original, channels(testSignal(), 2), kRate);
    // The data chunk and the stored beats are all a restore needs besides the rate, channel count
    // and length in frames.
    const auto chunk = original.dataChunk();
    const auto beats = original.storedBeats();
    ASSERT_FALSE(chunk.empty());
    EXPECT_TRUE(beats.analysed);
    EXPECT_FALSE(beats.marks.empty());

    AnalysisCore restored;
    ASSERT_TRUE(restored.restore(kRate, 2, original.result().lengthInFrames, chunk.data(), chunk.size(), beats))
        << restored.errorMessage();
    ASSERT_TRUE(restored.decode(DecodeSettings())) << restored.errorMessage();
    expectSame(restored.result(), original.result());
    // And it keeps what it was given, for storing again.
    EXPECT_EQ(restored.dataChunk(), chunk);
    EXPECT_EQ(restored.storedBeats().marks, beats.marks);

    // Without the beats the chords change on frames, as an analysis without beat tracking.
    AnalysisCore noBeats;
    // Restoring with empty StoredBeats must give the same result as a live analysis with beat
    // tracking off.
    ASSERT_TRUE(noBeats.restore(kRate, 2, original.result().lengthInFrames, chunk.data(), chunk.size(), StoredBeats()));
    ASSERT_TRUE(noBeats.decode(DecodeSettings()));
    AnalysisCore untracked;
    untracked.configure(beatsOff());
    expectSame(noBeats.result(), analyse(untracked, channels(testSignal(), 2), kRate));
}

TEST(AnalysisCore, ADamagedDataChunkIsRefusedWithTheEngineCode)
{
    AnalysisCore original;
    analyse(original, channels(testSignal(), 1), kRate);
    const auto chunk = original.dataChunk();
    ASSERT_GT(chunk.size(), 16u);

    // Three damaged forms: the first 16 bytes overwritten, the first half only, and nothing at
    // all. Each is refused with the engine's code 7, and no decode is possible afterwards.
    auto garbage = chunk;
    std::memset(garbage.data(), 0x5a, 16);
    const std::vector<std::vector<unsigned char>> damaged = {
        garbage, { chunk.begin(), chunk.begin() + (long) chunk.size() / 2 }, {}
    };
    for (const auto& bytes : damaged)
    {
        AnalysisCore core;
        EXPECT_FALSE(core.restore(kRate, 1, 1000, bytes.data(), bytes.size(), StoredBeats()));
        EXPECT_NE(core.errorMessage().find("(error code 7)"), std::string::npos) << core.errorMessage();
        EXPECT_FALSE(core.decode(DecodeSettings()));
    }
    AnalysisCore wrongRate;
    // A valid chunk with a rate of 0 is refused with code 2 instead.
    EXPECT_FALSE(wrongRate.restore(0.0, 1, 1000, chunk.data(), chunk.size(), StoredBeats()));
    EXPECT_NE(wrongRate.errorMessage().find("error code 2"), std::string::npos) << wrongRate.errorMessage();
}

TEST(AnalysisCore, WithoutBeatTrackingTheStoredBeatsSaySo)
{
    AnalysisCore core;
    // With beats off, the stored beats report that no beat analysis was made and hold no marks.
    core.configure(beatsOff());
    const auto result = analyse(core, channels(testSignal(), 1), kRate);
    EXPECT_FALSE(result.hasBeatGrid);
    EXPECT_FALSE(core.storedBeats().analysed);
    EXPECT_TRUE(core.storedBeats().marks.empty());
    EXPECT_TRUE(containsInOrder(changes(result), expectedChanges()));
}

TEST(AnalysisCore, ASecondPrepareStartsAfresh)
{
    AnalysisCore core;
    // The 8000 Hz run leaves a warning behind. The next analysis on the same core must match the
    // reference and clear that warning.
    analyse(core, channels(progression(8000.0), 1), 8000.0);
    EXPECT_FALSE(core.warnings().empty());
    expectSame(analyse(core, channels(testSignal(), 2), kRate), referenceAnalysis());
    EXPECT_TRUE(core.warnings().empty()) << core.warnings();
}

// Clicks at 184 BPM, four to the bar: the default engine reports that tempo and bar; the
// earlier one, chosen by the setting, folds the tempo to half.
TEST(AnalysisCore, TheBeatEngineSettingChoosesTheVariant)
{
    const double bpm = 184.0;
    // 30 s of silence with a click every 60/184 ≈ 0.326 s (about 7190 samples), starting at 0.4 s.
    // Every fourth click is louder (0.8) and at 880 Hz, the others are at 0.4 and 1320 Hz, each
    // decaying with a 220.5-sample time constant.
    std::vector<float> clicks((size_t) (30.0 * kRate), 0.0f);
    for (int beat = 0;; ++beat)
    {
        const size_t start = (size_t) ((0.4 + beat * 60.0 / bpm) * kRate);
        // Stops while a 2000-sample margin still fits, so each 1300-sample click lies wholly
        // inside the buffer.
        if (start + 2000 >= clicks.size())
            break;
        const double frequency = beat % 4 == 0 ? 880.0 : 1320.0;
        for (size_t i = 0; i < 1300; ++i)
            clicks[start + i] += (float) ((beat % 4 == 0 ? 0.8 : 0.4) * std::exp(-(double) i / (0.01 * kRate))
                                          * std::sin(2.0 * M_PI * frequency * (double) i / kRate));
    }
    AnalysisCore v4;
    v4.configure(withBeatEngine(AnalysisCore::BeatEngineVersion::v4));
    const auto fast = analyse(v4, channels(clicks, 1), kRate);
    // Within 4% means 184 ± 7.36 BPM. The 30 s at about 3 beats per second gives roughly 90 beats,
    // well over the 60 required.
    EXPECT_NEAR(fast.tempoBpm, bpm, 0.04 * bpm);
    EXPECT_EQ(fast.beatsPerBar, 4);
    ASSERT_GT(fast.beats.size(), 60u);

    AnalysisCore v3;
    v3.configure(withBeatEngine(AnalysisCore::BeatEngineVersion::v3));
    const auto folded = analyse(v3, channels(clicks, 1), kRate);
    // The v3 variant must report half the tempo: 92 ± 3.68 BPM.
    EXPECT_NEAR(folded.tempoBpm, bpm / 2.0, 0.04 * bpm / 2.0);
}

// Every beat carries its local tempo, and the song's tempo is their median.
TEST(AnalysisCore, EachBeatCarriesItsLocalTempo)
{
    const auto& result = referenceAnalysis();
    ASSERT_GT(result.beats.size(), 8u);
    std::vector<float> tempi;
    for (const auto& beat : result.beats)
    {
        EXPECT_GT(beat.tempoBpm, 0.0f);
        tempi.push_back(beat.tempoBpm);
    }
    // nth_element puts the element at index size/2 where it would sit if sorted, which for an even
    // count is the upper of the two middle values.
    std::nth_element(tempi.begin(), tempi.begin() + (long) tempi.size() / 2, tempi.end());
    EXPECT_NEAR(tempi[tempi.size() / 2], result.tempoBpm, 0.02 * result.tempoBpm);
}

namespace
{
// The pitch classes of the n largest values, ascending.
std::vector<int> strongest(const std::array<float, 12>& chroma, size_t n)
{
    // A stable descending sort keeps the lower pitch class first on ties. The list is then cut to
    // n entries and sorted ascending so it compares directly with the expected lists.
    std::vector<int> order(12);
    for (int i = 0; i < 12; ++i)
        order[(size_t) i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return chroma[(size_t) a] > chroma[(size_t) b]; });
    order.resize(n);
    std::sort(order.begin(), order.end());
    return order;
}
}

TEST(AnalysisCore, ChromaShowsEachChordsNotesAndItsBassOnTheEnginesFrames)
{
    AnalysisCore core;
    ChromaFrames frames;
    // Chroma is refused with a message before any audio, and again after feeding but before
    // finish.
    EXPECT_FALSE(core.chroma(frames));
    EXPECT_FALSE(core.errorMessage().empty());
    ASSERT_TRUE(core.prepare(kRate, 2));
    ASSERT_TRUE(feed(core, channels(testSignal(), 2), 512));
    EXPECT_FALSE(core.chroma(frames)) << "no chroma while the audio is still coming";
    ASSERT_TRUE(core.finish());
    ASSERT_TRUE(core.chroma(frames)) << core.errorMessage();

    ASSERT_EQ(frames.treble.size(), frames.size());
    ASSERT_EQ(frames.bass.size(), frames.size());
    // The frame hop is 512/11025 s (about 46.4 ms) even though the input is at 22050 Hz, so the
    // frames follow the engine's own rate, not the input blocks. 16 s then gives about 344 frames.
    EXPECT_NEAR(frames.hopSeconds, 512.0 / 11025.0, 1e-12);
    EXPECT_NEAR((double) frames.size() * frames.hopSeconds, 16.0, 0.2);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_NEAR(frames.seconds[i] - frames.seconds[i - 1], frames.hopSeconds, 1e-4) << "frame " << i;

    struct Case
    {
        double seconds;
        std::vector<int> notes;
        int bass;
    };
    // The middle of C, G, A minor and F.
    for (const auto& c : std::vector<Case> {
             { 1.0, { 0, 4, 7 }, 0 }, { 3.0, { 2, 7, 11 }, 7 }, { 5.0, { 0, 4, 9 }, 9 }, { 7.0, { 0, 5, 9 }, 5 } })
    {
        // The nearest frame to a time. For example, 1.0 s / 0.04644 s ≈ 21.53, which rounds to
        // frame 22, whose time is within one hop of 1.0 s.
        const auto frame = (size_t) std::lround(c.seconds / frames.hopSeconds);
        ASSERT_LT(frame, frames.size());
        EXPECT_NEAR(frames.seconds[frame], c.seconds, frames.hopSeconds);
        // The three strongest treble classes must be the triad: C {0,4,7}, G {2,7,11}, A minor
        // {0,4,9}, F {0,5,9}. The strongest bass class must be the chord's root.
        EXPECT_EQ(strongest(frames.treble[frame], 3), c.notes) << "at " << c.seconds << " s";
        EXPECT_EQ(strongest(frames.bass[frame], 1), std::vector<int> { c.bass }) << "at " << c.seconds << " s";
        float sum = 0.0f;
        for (float v : frames.treble[frame])
            sum += v;
        // Each treble frame is normalised to sum to 1.
        EXPECT_NEAR(sum, 1.0f, 1e-4f);
    }

    // A stored analysis gives the same chroma; nothing once the engines are gone.
    AnalysisCore restored;
    const auto chunk = core.dataChunk();
    ASSERT_TRUE(
        restored.restore(kRate, 2, core.result().lengthInFrames, chunk.data(), chunk.size(), core.storedBeats()));
    ChromaFrames again;
    ASSERT_TRUE(restored.chroma(again)) << restored.errorMessage();
    EXPECT_EQ(again.seconds, frames.seconds);
    EXPECT_EQ(again.treble, frames.treble);
    EXPECT_EQ(again.bass, frames.bass);
    // Once the engines are released, chroma fails and the output is left empty, even though the
    // result was available before.
    core.releaseEngines();
    EXPECT_FALSE(core.chroma(frames));
    EXPECT_EQ(frames.size(), 0u);
}
