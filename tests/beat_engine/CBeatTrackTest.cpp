/*
 * Drives CBeatTrackIf, which turns an onset list into beat marks written into a second CBeatMarks,
 * using synthetic onset trains. The helpers create the tracker inside a tezHandle and replay the
 * engine's call order: two preparatory passes, copying the hypothesis grid out, then a backward
 * pass and a forward pass, each seeded from that saved copy. The tests check that too few onsets
 * give nothing, that quarter-second onsets give 120 BPM marks lying on the onsets, how the
 * strongest phase is picked, and that degenerate input keeps the tempo within 20..400 BPM.
 */
#include "beat_engine/CBeatMarks.h"
#include "beat_engine/CBeatTrackIf.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 44100;

using TrackerPtr = tezHandle<CBeatTrackIf>;

// Both lists go in by pointer. In every test they are declared before the tracker, so they are
// destroyed after it.
TrackerPtr makeTracker(CBeatMarks& onsets, CBeatMarks& beats, float bpm = 0.0f)
{
    CBeatTrackIf* tracker = nullptr;
    EXPECT_EQ(CBeatTrackIf::CreateInstance(tracker, &onsets, &beats, bpm, kRate), kaDENZ::kNoError);
    return TrackerPtr(tracker);
}

void addRegularOnsets(CBeatMarks& onsets, int first, int spacing, int count, float energy = 0.9f)
{
    for (int i = 0; i < count; ++i)
        onsets.AddMark(first + i * spacing, energy);
}

// The engine's order: initialise, preparatory pass, save state, seed, backward, seed, forward.
void runLikeTheEngine(CBeatTrackIf& tracker, CBeatMarks& beats, int startPos)
{
    // The energy ratio is off for the preparatory passes and set to 0.05 for tracking.
    tracker.SetUseEnergyRatio(0.0f);
    tracker.PreProcessData();
    tracker.PreProcessData();
    stBeatGrid* grid = nullptr;
    float exponent = 0.0f;
    // The returned count must equal kNumHypotheses before that many grid entries are copied out.
    ASSERT_EQ(tracker.GetState(&grid, &exponent), CBeatTrackIf::kNumHypotheses);
    // The grid is copied into saved, so both Reset calls seed from the same state whatever the
    // backward pass does to the tracker's own grid.
    std::vector<stBeatGrid> saved(grid, grid + CBeatTrackIf::kNumHypotheses);
    tracker.SetUseEnergyRatio(0.05f);
    // The beat list is emptied once, before the backward pass. The 120 BPM test then expects marks
    // from near the first onset, although tracking starts in the middle.
    beats.Reset();
    tracker.Reset(0.0f, saved.data(), exponent, startPos, 1);
    tracker.SetBPMAdapt(0);
    tracker.ProcessDataBkwd();
    tracker.Reset(0.0f, saved.data(), exponent, startPos, 1);
    tracker.ProcessData();
}
}

TEST(CBeatTrack, FewerThanSixOnsetsNeverInitialise)
{
    CBeatMarks onsets, beats;
    // Five onsets a quarter second apart (11025 samples at 44100 Hz) fall short of six.
    // PreProcessData returns 0 and grid entry 2 keeps a zero period.
    addRegularOnsets(onsets, 1000, 11025, 5);
    auto tracker = makeTracker(onsets, beats);
    EXPECT_EQ(tracker->PreProcessData(), 0);
    tracker->ProcessData();
    tracker->ProcessDataBkwd();
    EXPECT_EQ(beats.GetNumOfMarks(), 0);
    stBeatGrid* grid = nullptr;
    tracker->GetState(&grid, nullptr);
    EXPECT_FLOAT_EQ(grid[2].fPeriod, 0.0f);
}

TEST(CBeatTrack, QuarterSecondOnsetsGive120Bpm)
{
    CBeatMarks onsets, beats;
    // 80 onsets 11025 samples apart make grid entry 2 report period 11025 and 120 BPM, so tempo =
    // 30 * 44100 / period: two marks per beat of the reported tempo.
    addRegularOnsets(onsets, 4410, 11025, 80);
    auto tracker = makeTracker(onsets, beats);
    tracker->PreProcessData();
    stBeatGrid* grid = nullptr;
    tracker->GetState(&grid, nullptr);
    EXPECT_FLOAT_EQ(grid[2].fPeriod, 11025.0f);
    EXPECT_FLOAT_EQ(grid[2].fTempo, 120.0f);
    EXPECT_FLOAT_EQ(grid[4].fPeriod, 6 * 11025.0f);
    EXPECT_FLOAT_EQ(grid[3].fFactor, 0.5f);

    // Tracking is seeded at the 21st onset.
    runLikeTheEngine(*tracker, beats, 4410 + 20 * 11025);
    ASSERT_GE(beats.GetNumOfMarks(), 78);
    stBeatInfoEntry* marks = nullptr;
    beats.GetMarkBuffer(marks);
    int matched = 0;
    for (int i = 0; i < beats.GetNumOfMarks(); ++i)
    {
        // offset is the distance to the onset grid modulo the spacing. A mark within 2 samples on
        // either side counts as matched, and all marks but one must match.
        const int offset = (marks[i].iPosition - 4410) % 11025;
        if (std::min(offset, 11025 - offset) <= 2)
            ++matched;
        EXPECT_NEAR(marks[i].fTempo, 120.0f, 1.0f) << i;
        if (i > 0)
        {
            EXPECT_GT(marks[i].iPosition, marks[i - 1].iPosition) << i;
        }
    }
    EXPECT_GE(matched, beats.GetNumOfMarks() - 1);
    EXPECT_LE(marks[0].iPosition, 4410 + 11025);
}

TEST(CBeatTrack, OnsetOffsetFindsTheStrongestPhase)
{
    CBeatMarks onsets, beats;
    for (int i = 0; i < 40; ++i)
    {
        const bool strong = i % 8 == 3;
        // The marks go into the beat list, which GetOnsetOffset reads. Every eighth mark from
        // index 3 gets energy 0.9 and confidence 0.8, the rest 0.2 and 0.5, so a cycle of 8 must
        // find phase 3.
        beats.AddMark(i * 1000, strong ? 0.9f : 0.2f, 120.0f, strong ? 0.8f : 0.5f);
    }
    auto tracker = makeTracker(onsets, beats);
    EXPECT_EQ(tracker->GetOnsetOffset(8), 3);
    EXPECT_EQ(tracker->GetOnsetOffset(0), 0);
    CBeatMarks silent;
    // With all energies and confidences at zero no phase stands out, and offset 0 is expected.
    for (int i = 0; i < 10; ++i)
        silent.AddMark(i * 1000, 0.0f, 120.0f, 0.0f);
    auto quiet = makeTracker(onsets, silent);
    EXPECT_EQ(quiet->GetOnsetOffset(4), 0);
}

struct TatumCase
{
    int spacing; // samples between onsets
    float bpm;   // initial tempo handed to the tracker
};

class CBeatTrackTatumLimits : public ::testing::TestWithParam<TatumCase>
{
};

// Degenerate onsets or tempos never drive the tatum outside 20..400 BPM: the passes end
// and the marks stay in order.
TEST_P(CBeatTrackTatumLimits, TempoStaysInRange)
{
    const auto [spacing, bpm] = GetParam();
    CBeatMarks onsets, beats;
    // Spacing 0 puts all 200 onsets at sample 1000; spacing 1 puts them one sample apart.
    for (int i = 0; i < 200; ++i)
        onsets.AddMark(1000 + i * spacing, 0.5f);
    auto tracker = makeTracker(onsets, beats, bpm);
    runLikeTheEngine(*tracker, beats, 0);
    stBeatInfoEntry* marks = nullptr;
    beats.GetMarkBuffer(marks);
    ASSERT_GT(beats.GetNumOfMarks(), 0);
    for (int i = 0; i < beats.GetNumOfMarks(); ++i)
    {
        // A slack of 0.1 BPM around 20 and 400 allows for float rounding.
        EXPECT_GE(marks[i].fTempo, 19.9f) << i;
        EXPECT_LE(marks[i].fTempo, 400.1f) << i;
        if (i > 0)
        {
            EXPECT_GT(marks[i].iPosition, marks[i - 1].iPosition) << i;
        }
    }
}

// The last three rows keep realistic quarter-second onsets and spoil only the initial tempo.
INSTANTIATE_TEST_SUITE_P(Cases, CBeatTrackTatumLimits,
                         ::testing::Values(TatumCase { 0, 0.0f },       // every onset at the same place
                                           TatumCase { 1, 0.0f },       // one sample apart
                                           TatumCase { 11025, 1e9f },   // absurd initial tempo
                                           TatumCase { 11025, -50.0f }, // negative initial tempo
                                           TatumCase { 11025, NAN }));
