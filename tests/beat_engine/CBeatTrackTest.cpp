#include "beat_engine/CBeatMarks.h"
#include "beat_engine/CBeatTrackIf.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 44100;

struct TrackerDeleter
{
    void operator()(CBeatTrackIf* tracker) const { CBeatTrackIf::DestroyInstance(tracker); }
};
using TrackerPtr = std::unique_ptr<CBeatTrackIf, TrackerDeleter>;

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
    tracker.SetUseEnergyRatio(0.0f);
    tracker.PreProcessData();
    tracker.PreProcessData();
    stBeatGrid* grid = nullptr;
    float exponent = 0.0f;
    ASSERT_EQ(tracker.GetState(&grid, &exponent), CBeatTrackIf::kNumHypotheses);
    std::vector<stBeatGrid> saved(grid, grid + CBeatTrackIf::kNumHypotheses);
    tracker.SetUseEnergyRatio(0.05f);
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
    addRegularOnsets(onsets, 4410, 11025, 80);
    auto tracker = makeTracker(onsets, beats);
    tracker->PreProcessData();
    stBeatGrid* grid = nullptr;
    tracker->GetState(&grid, nullptr);
    EXPECT_FLOAT_EQ(grid[2].fPeriod, 11025.0f);
    EXPECT_FLOAT_EQ(grid[2].fTempo, 120.0f);
    EXPECT_FLOAT_EQ(grid[4].fPeriod, 6 * 11025.0f);
    EXPECT_FLOAT_EQ(grid[3].fFactor, 0.5f);

    runLikeTheEngine(*tracker, beats, 4410 + 20 * 11025);
    ASSERT_GE(beats.GetNumOfMarks(), 78);
    stBeatInfoEntry* marks = nullptr;
    beats.GetMarkBuffer(marks);
    int matched = 0;
    for (int i = 0; i < beats.GetNumOfMarks(); ++i)
    {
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
