/*
 * Exercises the tracker's save and restore path. One tracker analyses a click track and hands out
 * its onset list, seven-entry beat grid and exponent. A second tracker restored from copies of
 * these must report the same state and track again. The helper analyse fixes the order a tracker
 * needs: feed samples to its onset tracker, finish processing, prepare, reset the mark buffer,
 * then track. A further test feeds restore malformed states and expects each one to be refused.
 */
#include "BeatTestSignals.h"
#include "beat_engine/CBeatMarks.h"
#include "beat_engine/COnsetTracking.h"
#include "beat_engine/COnsetTrackingIntern.h"
#include "beat_engine/CkaDENZTracker.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int kRate = 44100;

// Copies the sample positions out of the mark buffer, which is reached only through the raw
// pointer GetMarkBuffer hands back.
std::vector<int> positions(CBeatMarks& beats)
{
    stBeatInfoEntry* marks = nullptr;
    beats.GetMarkBuffer(marks);
    std::vector<int> out;
    for (int i = 0; i < beats.GetNumOfMarks(); ++i)
        out.push_back(marks[i].iPosition);
    return out;
}

// Onsets of a 120 BPM click track, tracked after the preparatory passes.
void analyse(CkaDENZTracker& tracker, CBeatMarks& beats)
{
    const auto rhythm = BeatTestSignals::makeClickTrack(kRate, 12.0, 120.0, 4);
    const float* channel = rhythm.samples.data();
    // The address of the single channel pointer serves as the channel array for this mono signal.
    tracker.onsets().Process(&channel, (int) rhythm.samples.size());
    tracker.onsets().FinishProcessing();
    ASSERT_TRUE(tracker.prepare(0.0f));
    // Clears old marks so that only this run's marks remain in the buffer.
    beats.Reset();
    ASSERT_EQ(tracker.track(0.0f, 1.0f, 0, true, true), kaDENZ::kNoError);
}
}

// A state handed out after one analysis restores another tracker, and the onset tracker a
// caller lends stays the caller's.
TEST(CkaDENZTracker, SavedStateRestoresTheSameBeatsAndALentOnsetTrackerSurvives)
{
    COnsetTracking* lent = nullptr;
    // The test creates this onset tracker and lends it to the tracker, so the test destroys it
    // after the tracker is gone.
    ASSERT_EQ(COnsetTrackingIntern::CreateInstance(lent, kRate, 1, 0, 1, nullptr, 0), kaDENZ::kNoError);
    CBeatMarks beats;
    ASSERT_EQ(beats.GenerateInitialBuffers(8192), kaDENZ::kNoError);
    std::vector<stBeatInfoEntry> onsets;
    std::vector<stBeatGrid> grid;
    float exponent = 0.0f;
    {
        // Scoped so the tracker is destroyed before the lent onset tracker is queried and
        // destroyed.
        CkaDENZTracker tracker;
        tracker.create(kRate, 1, &beats, lent);
        EXPECT_EQ(&tracker.onsets(), lent);
        analyse(tracker, beats);
        stBeatInfoEntry* onsetBuffer = nullptr;
        stBeatGrid* gridBuffer = nullptr;
        int numOnsets = 0, numGrid = 0;
        tracker.savedState(onsetBuffer, &numOnsets, gridBuffer, &numGrid, &exponent);
        ASSERT_GT(numOnsets, 10);
        ASSERT_EQ(numGrid, 7);
        // The returned buffers belong to the tracker, so their contents are copied into vectors
        // before it goes out of scope.
        onsets.assign(onsetBuffer, onsetBuffer + numOnsets);
        grid.assign(gridBuffer, gridBuffer + numGrid);
    }
    // The lent onset tracker still answers after its borrower is destroyed, with the same onset
    // count that was saved.
    EXPECT_EQ(lent->GetNumOfOnsetMarks(), (int) onsets.size());
    COnsetTracking::DestroyInstance(lent);
    const std::vector<int> tracked = positions(beats);
    ASSERT_GT(tracked.size(), 15u);

    // What a cache stores and hands back: the restored tracker reports the same onsets and
    // exponent (the grid is restarted from the first sample) and tracks from them.
    CBeatMarks restoredBeats;
    ASSERT_EQ(restoredBeats.GenerateInitialBuffers(8192), kaDENZ::kNoError);
    CkaDENZTracker restored;
    restored.create(kRate, 1, &restoredBeats, nullptr);
    ASSERT_EQ(restored.restore(onsets.data(), (int) onsets.size(), grid.data(), 7, exponent, 0.0f), kaDENZ::kNoError);
    stBeatInfoEntry* onsetBuffer = nullptr;
    stBeatGrid* gridBuffer = nullptr;
    int numOnsets = 0, numGrid = 0;
    float restoredExponent = 0.0f;
    restored.savedState(onsetBuffer, &numOnsets, gridBuffer, &numGrid, &restoredExponent);
    ASSERT_EQ(numOnsets, (int) onsets.size());
    ASSERT_EQ(numGrid, 7);
    // Exact equality: the exponent must come back bit for bit.
    EXPECT_EQ(restoredExponent, exponent);
    for (int i = 0; i < numOnsets; ++i)
        EXPECT_EQ(onsetBuffer[i].iPosition, onsets[(size_t) i].iPosition) << i;
    ASSERT_EQ(restored.track(0.0f, 1.0f, 0, true, true), kaDENZ::kNoError);
    EXPECT_GT(restoredBeats.GetNumOfMarks(), 15);
}

TEST(CkaDENZTracker, RestoreRefusesABrokenState)
{
    CBeatMarks beats;
    ASSERT_EQ(beats.GenerateInitialBuffers(64), kaDENZ::kNoError);
    CkaDENZTracker tracker;
    tracker.create(kRate, 1, &beats, nullptr);
    const stBeatInfoEntry onsets[1] {};
    const stBeatGrid grid[7] {};
    struct Case
    {
        const stBeatInfoEntry* onsets;
        int numOnsets;
        const stBeatGrid* grid;
        int numGrid;
        float exponent;
    };
    // Each row breaks one thing: null onsets, a negative onset count, a null grid, a grid of 6
    // rather than 7 entries, a zero exponent, or a NaN exponent.
    const Case cases[] = {
        { nullptr, 1, grid, 7, 1.0f },   { onsets, -1, grid, 7, 1.0f },
        { onsets, 1, nullptr, 7, 1.0f }, { onsets, 1, grid, 6, 1.0f },
        { onsets, 1, grid, 7, 0.0f },    { onsets, 1, grid, 7, std::numeric_limits<float>::quiet_NaN() }
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracker.restore(c.onsets, c.numOnsets, c.grid, c.numGrid, c.exponent, 120.0f),
                  kaDENZ::kInvalidParamError);
    // Refused restores leave no tracker object behind.
    EXPECT_EQ(tracker.tracker(), nullptr);
    EXPECT_EQ(tracker.restart(120.0f, -1.0f), kaDENZ::kInvalidParamError);
}
