/*
 * Tests the top-level beat engine through CkaDENZ_If in both variants, plus static helpers of
 * CkaDENZ3. An application feeds stereo blocks to PreAnalysis, then calls FinishPreAnalysis, then
 * Process, and reads marks from the engine or copies them into a CkaDENZResultIf. Synthetic click
 * and drum rhythms with known beat times are scored by F-measure after taking every k-th mark,
 * because the tests expect two marks per beat of the engine's folded tempo. Other tests pin meter
 * folding, window scoring and start positions, the bar-length search, independence from block size
 * and reset, restoring a stored pre-analysis, and other sample rates.
 */
#include "BeatTestSignals.h"
#include "beat_engine/CkaDENZ3.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;

using EnginePtr = tezHandle<CkaDENZ_If>;
using ResultPtr = tezHandle<CkaDENZResultIf>;

// Every engine from this helper is stereo and has SetBeatMusicOpt turned on. The null check avoids
// calling that setter after a failed create.
EnginePtr makeEngine(CkaDENZ_If::ekaDENZVersion_t variant = CkaDENZ_If::kEngineV3)
{
    CkaDENZ_If* engine = nullptr;
    EXPECT_EQ(CkaDENZ_If::CreateInstance(engine, kRate, 2, variant, 30.0f), kaDENZ::kNoError);
    EXPECT_NE(engine, nullptr);
    if (engine != nullptr)
        engine->SetBeatMusicOpt(true);
    return EnginePtr(engine);
}

ResultPtr makeResult()
{
    CkaDENZResultIf* result = nullptr;
    EXPECT_EQ(CkaDENZResultIf::CreateInstance(result), kaDENZ::kNoError);
    return ResultPtr(result);
}

// The application's calls: blocks of a stereo stream, then finish, process and read.
int feedAndProcess(CkaDENZ_If& engine, const std::vector<float>& mono, int blockSize = 512)
{
    // The right channel is a copy of the mono input, so both channels carry the same signal.
    std::vector<float> right(mono);
    for (size_t start = 0; start < mono.size(); start += (size_t) blockSize)
    {
        const float* channels[] = { mono.data() + start, right.data() + start };
        // Each block passes both channel pointers at the same offset, and the last block is
        // shortened to what remains.
        EXPECT_EQ(engine.PreAnalysis(channels, (int) std::min((size_t) blockSize, mono.size() - start)),
                  kaDENZ::kNoError);
    }
    EXPECT_EQ(engine.FinishPreAnalysis(true), kaDENZ::kNoError);
    // This is the plain Process call. The stored pre-analysis test passes a downbeat and true here
    // instead.
    return engine.Process(0.0f, 0, false, false);
}

std::vector<double> beatTimes(const CkaDENZResultIf& result)
{
    std::vector<double> times;
    for (int i = 0; i < result.GetNumBeatMarks(); ++i)
        times.push_back(result.GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec));
    return times;
}

// Every n-th mark, in the phase that fits the truth best.
double bestFMeasure(const std::vector<double>& truth, const std::vector<double>& marks, int n)
{
    // For n marks per true beat, each of the n phases is tried and the best F-measure kept, so a
    // lock onto the off-beats still scores. For n = 2, marks 0, 2, 4 and marks 1, 3, 5 are
    // compared separately.
    double best = 0.0;
    for (int phase = 0; phase < n; ++phase)
    {
        std::vector<double> beats;
        for (size_t i = (size_t) phase; i < marks.size(); i += (size_t) n)
            beats.push_back(marks[i]);
        best = std::max(best, BeatTestSignals::beatFMeasure(truth, beats));
    }
    return best;
}
}

TEST(CkaDENZ_If, CreatesBothVariantsAndRefusesLowRates)
{
    for (auto variant : { CkaDENZ_If::kEngineClassic, CkaDENZ_If::kEngineV3 })
    {
        CkaDENZ_If* engine = nullptr;
        // One channel is accepted.
        ASSERT_EQ(CkaDENZ_If::CreateInstance(engine, kRate, 1, variant, 30.0f), kaDENZ::kNoError);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(CkaDENZ_If::DestroyInstance(engine), kaDENZ::kNoError);
        EXPECT_EQ(engine, nullptr);
        // At this level both 8000 Hz and zero channels give kMemError and leave the pointer null,
        // unlike the lower classes, which report sample-rate and channel codes.
        EXPECT_EQ(CkaDENZ_If::CreateInstance(engine, 8000, 2, variant, 30.0f), kaDENZ::kMemError);
        EXPECT_EQ(engine, nullptr);
        EXPECT_EQ(CkaDENZ_If::CreateInstance(engine, kRate, 0, variant, 30.0f), kaDENZ::kMemError);
        EXPECT_EQ(engine, nullptr);
    }
}

TEST(CkaDENZ3, FoldsMarksPerBarIntoBeatsPerBar)
{
    // Each pair is marks per bar and the expected result: 16 halves to 8, 24 and 12 become 8 and
    // 4, 36 becomes 4, while 6, 8, 3 and 0 stay as they are.
    const int cases[][2] = { { 24, 8 }, { 12, 4 }, { 16, 8 }, { 6, 6 }, { 8, 8 }, { 3, 3 }, { 36, 4 }, { 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(CkaDENZ3::FoldMarksPerBar(c[0]), c[1]) << c[0];
}

TEST(CkaDENZ3, BeatMusicScoringFavoursMultiplesOfFour)
{
    const stDownbeatResult eight { 88200, 0.5f, 0, 0.6f, 8 };
    const stDownbeatResult six { 88200, 0.7f, 0, 0.6f, 6 };
    // Window scores are compared with the beat-music flag, which decides between meters 8 and 6.
    EXPECT_GT(CkaDENZ3::WindowScore(eight, true), CkaDENZ3::WindowScore(six, true)); // 0.75 > 0.7
    // Without the flag the ordering reverses, so the preference for eight comes from the flag
    // alone.
    EXPECT_LT(CkaDENZ3::WindowScore(eight, false), CkaDENZ3::WindowScore(six, false));
    // With the flag a meter of 6 gets no boost; its score is the plain product 0.7 * 0.6.
    EXPECT_FLOAT_EQ(CkaDENZ3::WindowScore(six, true), 0.7f * 0.6f);
}

struct WindowCase
{
    double seconds;
    // Expected window starts, in seconds.
    std::vector<double> startsSeconds;
};

class CkaDENZ3Windows : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(CkaDENZ3Windows, WindowsStartEvery29Point7Seconds)
{
    const auto& [seconds, startsSeconds] = GetParam();
    CkaDENZ_If* raw = nullptr;
    // Created through CkaDENZ3 directly, with no variant argument, so the later static_cast to
    // CkaDENZ3 is valid.
    ASSERT_EQ(CkaDENZ3::CreateInstance(raw, kRate, 2, 30.0f), kaDENZ::kNoError);
    EnginePtr engine(raw);
    const auto rhythm = BeatTestSignals::makeClickTrack(kRate, seconds, 120, 4);
    feedAndProcess(*engine, rhythm.samples);
    const auto& starts = static_cast<CkaDENZ3&>(*engine).GetAnalysedWindowStarts();
    ASSERT_EQ(starts.size(), startsSeconds.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], (int) std::lround(startsSeconds[i] * kRate)) << i;
}

// A 10 s file is analysed once at the end; in a 100 s file the window at 59.4 s is the
// last, analysed at the end because more than 30 s remain buffered.
INSTANTIATE_TEST_SUITE_P(Files, CkaDENZ3Windows,
                         ::testing::Values(WindowCase { 10.0, { 0.0 } }, WindowCase { 100.0, { 0.0, 29.7, 59.4 } }));

// Only the first mark is confident, so no lag ever scores: every pass is a tie. The
// search must still end (its reach settles at 2.1 and never reaches 2).
TEST(CkaDENZ3, SearchForTheBarLengthEndsWhenNothingScores)
{
    // Marks 11030 samples apart against a tatum of 11025; only mark 0 has confidence 1.
    std::vector<stBeatInfoEntry> marks;
    for (int i = 0; i < 300; ++i)
        marks.push_back({ 1000 + i * 11030, 1.0f, 120.0f, i == 0 ? 1.0f : 0.0f });
    const float tatum = 11025.0f;
    // The range around 32 tatums (352800 samples) runs from about 349272 to 356328, and a search
    // where every pass ties returns its midpoint.
    const int low = (int) (0.99f * 32.0f * tatum), up = (int) (1.01f * 32.0f * tatum);
    // 441 samples is 10 ms at 44100 Hz.
    EXPECT_EQ(CkaDENZ3::SearchBarLength(marks.data(), (int) marks.size(), tatum, 441.0f), (low + up) / 2);
}

TEST(CkaDENZ3, SearchForTheBarLengthFindsThirtyTwoSpacings)
{
    // Spacings just above and below the tatum of 11025. Each search must land within 50 samples of
    // 32 spacings, so 11100 gives 355200.
    for (int spacing : { 11030, 11100, 10950 })
    {
        std::vector<stBeatInfoEntry> marks;
        for (int i = 0; i < 300; ++i)
            marks.push_back({ 1000 + i * spacing, 1.0f, 120.0f, 0.5f });
        // A tatum within the kernel's reach of the truth (10 ms over 32 tatums).
        const float tatum = (float) spacing + 5.0f;
        EXPECT_NEAR(CkaDENZ3::SearchBarLength(marks.data(), (int) marks.size(), tatum, 441.0f), 32 * spacing, 50)
            << spacing;
    }
}

TEST(CkaDENZ3, ProcessBeforeTheEndOfTheStreamDoesNothing)
{
    auto engine = makeEngine();
    // Process before any audio or FinishPreAnalysis returns no error, leaves both modes without
    // marks, and leaves the pre-analysis result not ready.
    EXPECT_EQ(engine->Process(0.0f, 0, false, false), kaDENZ::kNoError);
    EXPECT_EQ(engine->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable), 0);
    EXPECT_EQ(engine->GetNumBeatMarks(CkaDENZ_If::kTempoModeStatic), 0);
    stBeatInfoEntry* onsets = nullptr;
    stBeatGrid* grid = nullptr;
    EXPECT_EQ(engine->GetPreAnalysisResult(onsets, nullptr, grid, nullptr, nullptr, nullptr, nullptr),
              kaDENZ::kNotReadyError);
}

class CkaDENZNothingToTrack : public ::testing::TestWithParam<CkaDENZ_If::ekaDENZVersion_t>
{
};

// Silence and files under a second give no beats and no error; a result that held the
// beats of an earlier analysis is emptied.
TEST_P(CkaDENZNothingToTrack, GivesNoBeatsAndEmptiesTheResult)
{
    auto result = makeResult();
    // The result is first given 3 beats and a tempo of 99, so the test can see it being emptied.
    ASSERT_TRUE(result->SetNumBeats(3));
    ASSERT_TRUE(result->SetOverallTempo(99.0f));
    // 0.9 s holding four clicks 9000 samples apart.
    std::vector<float> shortClicks(kRate * 9 / 10, 0.0f);
    for (int i = 0; i < 4; ++i)
        BeatTestSignals::addTone(shortClicks, 2000 + i * 9000, kRate, 1000.0, 0.8, 0.01, 0.05);
    // 20 s of silence, then the short clicks, with a fresh engine for each.
    for (const auto& audio : { std::vector<float>(kRate * 20, 0.0f), shortClicks })
    {
        auto engine = makeEngine(GetParam());
        EXPECT_EQ(feedAndProcess(*engine, audio), kaDENZ::kNoError);
        EXPECT_EQ(engine->GetResult(result.get(), CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);
        EXPECT_EQ(result->GetNumBeatMarks(), 0);
        EXPECT_FLOAT_EQ(result->GetOverallTempo(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, CkaDENZNothingToTrack,
                         ::testing::Values(CkaDENZ_If::kEngineClassic, CkaDENZ_If::kEngineV3));

TEST(CkaDENZ3, LongBlocksGiveTheSameBeatsAsShortOnes)
{
    const auto rhythm = BeatTestSignals::makeDrumAndBass(kRate, 40, 110, 4);
    auto reference = makeEngine();
    // The 512-block run is the reference. Blocks of 40000 samples and of the whole file must give
    // exactly the same positions.
    ASSERT_EQ(feedAndProcess(*reference, rhythm.samples, 512), kaDENZ::kNoError);
    const int numBeats = reference->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable);
    ASSERT_GT(numBeats, 50);
    for (int blockSize : { 40000, (int) rhythm.samples.size() })
    {
        auto engine = makeEngine();
        ASSERT_EQ(feedAndProcess(*engine, rhythm.samples, blockSize), kaDENZ::kNoError);
        ASSERT_EQ(engine->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable), numBeats) << blockSize;
        for (int i = 0; i < numBeats; ++i)
        {
            stBeatInfo expected {}, actual {};
            reference->GetBeatMark(&expected, i, CkaDENZ_If::kTempoModeVariable);
            engine->GetBeatMark(&actual, i, CkaDENZ_If::kTempoModeVariable);
            EXPECT_EQ(actual.iPosition, expected.iPosition) << blockSize << " beat " << i;
        }
    }
}

TEST(CkaDENZ3, ResultHoldsTheMarksInSecondsAndAStaticGrid)
{
    const auto rhythm = BeatTestSignals::makeDrumAndBass(kRate, 40, 120, 4);
    auto engine = makeEngine();
    ASSERT_EQ(feedAndProcess(*engine, rhythm.samples), kaDENZ::kNoError);
    auto result = makeResult();
    ASSERT_EQ(engine->GetResult(result.get(), CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);
    const int count = engine->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable);
    ASSERT_EQ(result->GetNumBeatMarks(), count);
    for (int i = 0; i < count; ++i)
    {
        stBeatInfo beat {};
        ASSERT_EQ(engine->GetBeatMark(&beat, i, CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);
        // The values are compared exactly: the result's time must equal the float quotient of
        // position and 44100 computed here, and its tempo the mark's own.
        EXPECT_EQ(result->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec), (float) beat.iPosition / (float) kRate);
        EXPECT_EQ(result->GetBeatParam(i, CkaDENZResultIf::kBeatTempoBpm), beat.fTempo);
    }
    stBeatInfo beat {};
    // Both the count itself and -1 lie outside the marks.
    EXPECT_EQ(engine->GetBeatMark(&beat, count, CkaDENZ_If::kTempoModeVariable), kaDENZ::kInvalidParamError);
    EXPECT_EQ(engine->GetBeatMark(&beat, -1, CkaDENZ_If::kTempoModeVariable), kaDENZ::kInvalidParamError);

    // The static grid: constant spacing at its own tempo, confidence 1.
    const int numStatic = engine->GetNumBeatMarks(CkaDENZ_If::kTempoModeStatic);
    ASSERT_GT(numStatic, 10);
    const float staticTempo = engine->GetOverallTempo(CkaDENZ_If::kTempoModeStatic);
    EXPECT_NEAR(staticTempo, 120.0f, 120.0f * 0.01f);
    // Two marks per beat put marks 30 * rate / tempo samples apart, so 120 BPM gives 11025
    // samples, a quarter second. A tolerance of 1 sample covers rounding.
    const double spacing = 30.0 * kRate / staticTempo;
    stBeatInfo previous {};
    engine->GetBeatMark(&previous, 0, CkaDENZ_If::kTempoModeStatic);
    for (int i = 1; i < numStatic; ++i)
    {
        engine->GetBeatMark(&beat, i, CkaDENZ_If::kTempoModeStatic);
        EXPECT_NEAR(beat.iPosition - previous.iPosition, spacing, 1.0) << i;
        EXPECT_FLOAT_EQ(beat.fConfidence, 1.0f);
        previous = beat;
    }
}

TEST(CkaDENZ3, StoredPreAnalysisGivesTheSameBeats)
{
    const auto rhythm = BeatTestSignals::makeDrumAndBass(kRate, 35, 100, 4);
    auto original = makeEngine();
    ASSERT_EQ(feedAndProcess(*original, rhythm.samples), kaDENZ::kNoError);
    stBeatInfoEntry* onsets = nullptr;
    stBeatGrid* grid = nullptr;
    int numOnsets = 0, numGrid = 0, downbeat = 0, barPeriod = 0;
    float state = 0.0f;
    ASSERT_EQ(original->GetPreAnalysisResult(onsets, &numOnsets, grid, &numGrid, &state, &downbeat, &barPeriod),
              kaDENZ::kNoError);
    // The stored pre-analysis has 7 grid entries; restoring with 6 is refused further down.
    ASSERT_EQ(numGrid, 7);
    const std::vector<stBeatInfoEntry> storedOnsets(onsets, onsets + numOnsets);
    const std::vector<stBeatGrid> storedGrid(grid, grid + numGrid);

    auto restored = makeEngine();
    // The restored engine gets no audio, only the initial BPM estimate and the stored onsets,
    // grid, state, downbeat and bar period.
    ASSERT_EQ(restored->SetInitialBPMEstimate(original->GetInitialBPMEstimate()), kaDENZ::kNoError);
    ASSERT_EQ(restored->SetPreAnalysisResult(storedOnsets.data(), numOnsets, storedGrid.data(), numGrid, state,
                                             downbeat, barPeriod),
              kaDENZ::kNoError);
    EXPECT_EQ(restored->SetPreAnalysisResult(storedOnsets.data(), numOnsets, storedGrid.data(), 6, state, downbeat,
                                             barPeriod),
              kaDENZ::kInvalidParamError);
    // Both engines then process from the stored downbeat with the third argument true, and every
    // position must match.
    ASSERT_EQ(original->Process(0.0f, downbeat, true, false), kaDENZ::kNoError);
    ASSERT_EQ(restored->Process(0.0f, downbeat, true, false), kaDENZ::kNoError);
    const int count = original->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable);
    ASSERT_GT(count, 20);
    ASSERT_EQ(restored->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable), count);
    for (int i = 0; i < count; ++i)
    {
        stBeatInfo a {}, b {};
        original->GetBeatMark(&a, i, CkaDENZ_If::kTempoModeVariable);
        restored->GetBeatMark(&b, i, CkaDENZ_If::kTempoModeVariable);
        EXPECT_EQ(a.iPosition, b.iPosition) << i;
    }
}

struct RhythmCase
{
    double bpm;
    int beatsPerBar;
    bool drums;
};

class CkaDENZ3Tracks : public ::testing::TestWithParam<RhythmCase>
{
};

// The engine's tempo lives in 65..165 BPM (the downbeat tempo is folded there) and its
// marks come two per beat of that tempo. So 60 BPM is reported as 120 with four marks
// per true beat, 180 BPM as 90 with one mark per true beat. The test takes every k-th
// mark, k the marks per true beat, and checks them against the truth.
TEST_P(CkaDENZ3Tracks, BeatsTempoAndMeterMatchTheTruth)
{
    const auto [bpm, beatsPerBar, drums] = GetParam();
    const auto rhythm = drums ? BeatTestSignals::makeDrumAndBass(kRate, 40, bpm, beatsPerBar)
                              : BeatTestSignals::makeClickTrack(kRate, 40, bpm, beatsPerBar);
    auto engine = makeEngine();
    ASSERT_EQ(feedAndProcess(*engine, rhythm.samples), kaDENZ::kNoError);
    auto result = makeResult();
    ASSERT_EQ(engine->GetResult(result.get(), CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);

    // The truth is folded into 65..165: 180 goes to 90, 60 goes to 120, and 150 stays.
    double expectedTempo = bpm;
    while (expectedTempo > 165.0)
        expectedTempo *= 0.5;
    while (expectedTempo < 65.0)
        expectedTempo *= 2.0;
    // Marks per true beat are 2 * folded / bpm: 60 BPM gives 4, 90 gives 2, 180 gives 1.
    const int marksPerBeat = (int) std::lround(2.0 * expectedTempo / bpm);
    EXPECT_NEAR(result->GetOverallTempo(), expectedTempo, 0.04 * expectedTempo);
    EXPECT_GE(bestFMeasure(rhythm.beatTimes, beatTimes(*result), marksPerBeat), 0.9);
    // The meter is the folded marks per bar: 60 BPM in 3/4 gives 4 * 3 = 12, which folds to 4, and
    // 120 BPM in 4/4 gives 2 * 4 = 8.
    EXPECT_EQ(result->GetTimeSignatureIdx(), CkaDENZ3::FoldMarksPerBar(marksPerBeat * beatsPerBar));
}

// Not in the table: drum patterns at 150 BPM in 4/4 and at 150 and 180 BPM in 3/4. Their
// features repeat every half bar, the downbeat stage counts a meter of 2 and the engine
// reports 75, 100 and 120 BPM.
INSTANTIATE_TEST_SUITE_P(
    Rhythms, CkaDENZ3Tracks,
    ::testing::Values(RhythmCase { 60, 4, false }, RhythmCase { 90, 4, false }, RhythmCase { 120, 4, false },
                      RhythmCase { 150, 4, false }, RhythmCase { 180, 4, false }, RhythmCase { 60, 3, false },
                      RhythmCase { 90, 3, false }, RhythmCase { 120, 3, false }, RhythmCase { 150, 3, false },
                      RhythmCase { 180, 3, false }, RhythmCase { 60, 4, true }, RhythmCase { 90, 4, true },
                      RhythmCase { 120, 4, true }, RhythmCase { 180, 4, true }, RhythmCase { 60, 3, true },
                      RhythmCase { 90, 3, true }, RhythmCase { 120, 3, true }),
    [](const ::testing::TestParamInfo<RhythmCase>& testInfo) {
        // Builds names such as Clicks60Bpm4Beats.
        return (testInfo.param.drums ? std::string("Drums") : std::string("Clicks"))
               + std::to_string((int) testInfo.param.bpm) + "Bpm" + std::to_string(testInfo.param.beatsPerBar)
               + "Beats";
    });

TEST(CkaDENZ, ClassicEngineTracksAClickTrack)
{
    const auto rhythm = BeatTestSignals::makeDrumAndBass(kRate, 40, 100, 4);
    auto engine = makeEngine(CkaDENZ_If::kEngineClassic);
    ASSERT_EQ(feedAndProcess(*engine, rhythm.samples), kaDENZ::kNoError);
    auto result = makeResult();
    ASSERT_EQ(engine->GetResult(result.get(), CkaDENZ_If::kTempoModeStatic), kaDENZ::kNoError);
    // Static mode of the classic engine: meter index 8 and a tempo of 100 within 4 BPM.
    EXPECT_EQ(result->GetTimeSignatureIdx(), 8);
    EXPECT_NEAR(result->GetOverallTempo(), 100.0f, 4.0f);
    EXPECT_GE(bestFMeasure(rhythm.beatTimes, beatTimes(*result), 2), 0.9);
}

class CkaDENZReset : public ::testing::TestWithParam<CkaDENZ_If::ekaDENZVersion_t>
{
};

// After Reset an engine analyses a new stream exactly as a fresh one does.
TEST_P(CkaDENZReset, ReusedEngineMatchesAFreshOne)
{
    // The first stream differs from the second in tempo, meter and signal, so any state left over
    // would show.
    const auto first = BeatTestSignals::makeClickTrack(kRate, 20, 140, 3);
    const auto second = BeatTestSignals::makeDrumAndBass(kRate, 30, 95, 4);
    auto reused = makeEngine(GetParam());
    ASSERT_EQ(feedAndProcess(*reused, first.samples), kaDENZ::kNoError);
    ASSERT_EQ(reused->Reset(), kaDENZ::kNoError);
    // Reset empties the marks before the second stream is fed.
    EXPECT_EQ(reused->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable), 0);
    ASSERT_EQ(feedAndProcess(*reused, second.samples), kaDENZ::kNoError);
    auto fresh = makeEngine(GetParam());
    ASSERT_EQ(feedAndProcess(*fresh, second.samples), kaDENZ::kNoError);
    const int count = fresh->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable);
    ASSERT_GT(count, 20);
    ASSERT_EQ(reused->GetNumBeatMarks(CkaDENZ_If::kTempoModeVariable), count);
    for (int i = 0; i < count; ++i)
    {
        stBeatInfo a {}, b {};
        fresh->GetBeatMark(&a, i, CkaDENZ_If::kTempoModeVariable);
        reused->GetBeatMark(&b, i, CkaDENZ_If::kTempoModeVariable);
        EXPECT_EQ(a.iPosition, b.iPosition) << i;
        // Tempos must match as well as positions.
        EXPECT_FLOAT_EQ(a.fTempo, b.fTempo) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, CkaDENZReset, ::testing::Values(CkaDENZ_If::kEngineClassic, CkaDENZ_If::kEngineV3));

class CkaDENZ3Rates : public ::testing::TestWithParam<int>
{
};

// Frame sizes, hops and windows all follow the sample rate.
TEST_P(CkaDENZ3Rates, TracksAtOtherSampleRates)
{
    const int rate = GetParam();
    const auto rhythm = BeatTestSignals::makeDrumAndBass(rate, 35, 110, 4);
    CkaDENZ_If* raw = nullptr;
    // Mono here, so each block passes a single channel pointer.
    ASSERT_EQ(CkaDENZ_If::CreateInstance(raw, rate, 1, CkaDENZ_If::kEngineV3, 30.0f), kaDENZ::kNoError);
    EnginePtr engine(raw);
    // Blocks of 512, with the last one shortened.
    for (size_t start = 0; start < rhythm.samples.size(); start += 512)
    {
        const float* channel = rhythm.samples.data() + start;
        engine->PreAnalysis(&channel, (int) std::min<size_t>(512, rhythm.samples.size() - start));
    }
    ASSERT_EQ(engine->FinishPreAnalysis(true), kaDENZ::kNoError);
    ASSERT_EQ(engine->Process(0.0f, 0, false, false), kaDENZ::kNoError);
    auto result = makeResult();
    ASSERT_EQ(engine->GetResult(result.get(), CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);
    // A 4 % tolerance allows 110 ± 4.4 BPM. 110 already lies in 65..165, so two marks per beat are
    // taken.
    EXPECT_NEAR(result->GetOverallTempo(), 110.0f, 110.0f * 0.04f);
    EXPECT_GE(bestFMeasure(rhythm.beatTimes, beatTimes(*result), 2), 0.9);
}

// The rates fall into different frame-length steps of the onset frame table.
INSTANTIATE_TEST_SUITE_P(Rates, CkaDENZ3Rates, ::testing::Values(11025, 22050, 48000, 96000));
