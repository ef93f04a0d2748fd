/*
 * Covers onset detection: COnsetTracking and its internal subclass, the CFIRFilter class, and
 * COnsetMarks with its threshold view. Helpers create a tracker in a tezHandle, feed a mono buffer
 * in fixed blocks followed by FinishProcessing, and collect the onset positions. The tests check
 * frame and hop sizes against the rate and refuse bad arguments. They find synthetic clicks within
 * 15 ms with one strong mark per click and get identical marks whatever the block size. They also
 * check that close onsets merge and energies are rescaled, and try the streaming and multi-band
 * modes.
 */
#include "BeatTestSignals.h"
#include "beat_engine/CFIRFilter.h"
#include "beat_engine/COnsetTrackingIntern.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using OnsetPtr = tezHandle<COnsetTracking>;

// The public factory takes the rate as a float plus a channel count.
OnsetPtr makeTracker(int rate, int channels = 1)
{
    COnsetTracking* tracker = nullptr;
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, (float) rate, channels), kaDENZ::kNoError);
    return OnsetPtr(tracker);
}

void feed(COnsetTracking& tracker, const std::vector<float>& samples, int blockSize)
{
    // The last block is shortened to what remains. FinishProcessing follows the last block and, as
    // the short-click test shows, runs the flushing frames.
    for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
    {
        const float* channel = samples.data() + start;
        // Process takes an array of channel pointers; with one channel the address of a single
        // pointer serves.
        tracker.Process(&channel, (int) std::min((size_t) blockSize, samples.size() - start));
    }
    tracker.FinishProcessing();
}

std::vector<int> positions(COnsetTracking& tracker)
{
    std::vector<int> result;
    for (int i = 0; i < tracker.GetNumOfOnsetMarks(); ++i)
        result.push_back(tracker.GetOnsetTime(i));
    return result;
}
}

struct FrameCase
{
    int rate;
    int frameLength;
};

class COnsetTrackingFrames : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(COnsetTrackingFrames, FrameAndHopFollowTheRate)
{
    const auto [rate, frameLength] = GetParam();
    COnsetTracking* tracker = nullptr;
    // The internal factory takes the rate as an int. The third and fourth arguments are the mode
    // and the band count, as the streaming test varies them, followed by the band edges.
    ASSERT_EQ(COnsetTrackingIntern::CreateInstance(tracker, rate, 1, 0, 1, nullptr, 0), kaDENZ::kNoError);
    OnsetPtr owner(tracker);
    auto* intern = dynamic_cast<COnsetTrackingIntern*>(tracker);
    ASSERT_NE(intern, nullptr);
    EXPECT_EQ(intern->GetFrameLength(), frameLength);
    EXPECT_EQ(intern->GetHopSize(), frameLength / 8);
}

// In every row the frame is 512 below 12000 Hz, 1024 from 12000 up to 24000, 2048 from 24000 up to
// 48000 inclusive, and 4096 above that; the hop is an eighth, so 2048 gives 256.
INSTANTIATE_TEST_SUITE_P(Rates, COnsetTrackingFrames,
                         ::testing::Values(FrameCase { 11025, 512 }, FrameCase { 11999, 512 },
                                           FrameCase { 12000, 1024 }, FrameCase { 22050, 1024 },
                                           FrameCase { 24000, 2048 }, FrameCase { 44100, 2048 },
                                           FrameCase { 48000, 2048 }, FrameCase { 48001, 4096 },
                                           FrameCase { 96000, 4096 }));

TEST(COnsetTracking, CreationRefusesBadArguments)
{
    COnsetTracking* tracker = nullptr;
    // The public factory refuses 8000 Hz and zero channels with kInvalidParamError. The internal
    // one gives the distinct sample-rate and channel-count codes, with 11024 just below the lowest
    // accepted rate in the table.
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, 8000.0f, 1), kaDENZ::kInvalidParamError);
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, 44100.0f, 0), kaDENZ::kInvalidParamError);
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 11024, 1, 0, 1, nullptr, 0), kaDENZ::kSampleRateError);
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 44100, 0, 0, 1, nullptr, 0), kaDENZ::kChannelCountError);
    // None of the failed calls leaves an instance behind.
    EXPECT_EQ(tracker, nullptr);
    EXPECT_EQ(COnsetTracking::GetVersion(COnsetTracking::kBuild), 27026);
}

TEST(COnsetTracking, ClicksAreFoundWhereTheyAre)
{
    // 10 s of clicks at 120 BPM, four per bar.
    const auto rhythm = BeatTestSignals::makeClickTrack(44100, 10, 120, 4);
    auto tracker = makeTracker(44100);
    feed(*tracker, rhythm.samples, 512);
    // Every click found within 15 ms (the burst's first peak comes a few samples in);
    // nothing else but weak stray marks.
    for (double click : rhythm.beatTimes)
    {
        bool found = false;
        for (int position : positions(*tracker))
            found = found || std::fabs(position / 44100.0 - click) < 0.015;
        EXPECT_TRUE(found) << click;
    }
    int strong = 0;
    for (int i = 0; i < tracker->GetNumOfOnsetMarks(); ++i)
        strong += tracker->GetOnsetEnergy(i) > 0.3f ? 1 : 0;
    EXPECT_EQ(strong, (int) rhythm.beatTimes.size());
}

TEST(COnsetTracking, SilenceAndVeryShortInputGiveNoMarks)
{
    auto silent = makeTracker(44100);
    feed(*silent, std::vector<float>(44100 * 3, 0.0f), 512);
    EXPECT_EQ(silent->GetNumOfOnsetMarks(), 0);

    // Shorter than one frame: only the flushing frames see it, and a decision needs more.
    std::vector<float> shortClick(2000, 0.0f);
    // A 1 kHz tone at sample 500 in a 2000-sample buffer, which is shorter than one 2048-sample
    // frame at 44100 Hz.
    BeatTestSignals::addTone(shortClick, 500, 44100, 1000.0, 0.8, 0.01, 0.03);
    auto brief = makeTracker(44100);
    feed(*brief, shortClick, 512);
    EXPECT_EQ(brief->GetNumOfOnsetMarks(), 0);
}

TEST(COnsetTracking, BlocksOfAnySizeGiveTheSameMarks)
{
    const auto rhythm = BeatTestSignals::makeDrumAndBass(44100, 12, 100, 4);
    auto reference = makeTracker(44100, 2);
    // The right channel is a copy, so both channels carry the same signal.
    std::vector<float> right(rhythm.samples);
    auto feedStereo = [&](COnsetTracking& tracker, int blockSize) {
        for (size_t start = 0; start < rhythm.samples.size(); start += (size_t) blockSize)
        {
            const float* channels[] = { rhythm.samples.data() + start, right.data() + start };
            tracker.Process(channels, (int) std::min((size_t) blockSize, rhythm.samples.size() - start));
        }
        tracker.FinishProcessing();
    };
    feedStereo(*reference, 512);
    // The reference run uses 512-sample blocks.
    ASSERT_GT(reference->GetNumOfOnsetMarks(), 20);
    // One block of the whole file is longer than the input buffer: it is split, not overrun.
    for (int blockSize : { 1, 7, 40000, (int) rhythm.samples.size() })
    {
        auto other = makeTracker(44100, 2);
        feedStereo(*other, blockSize);
        ASSERT_EQ(other->GetNumOfOnsetMarks(), reference->GetNumOfOnsetMarks()) << blockSize;
        for (int i = 0; i < reference->GetNumOfOnsetMarks(); ++i)
        {
            EXPECT_EQ(other->GetOnsetTime(i), reference->GetOnsetTime(i)) << blockSize;
            EXPECT_FLOAT_EQ(other->GetOnsetEnergy(i), reference->GetOnsetEnergy(i)) << blockSize;
        }
    }
}

struct MergeCase
{
    int distanceMs;
    int expectedMarks;
};

class COnsetTrackingMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(COnsetTrackingMerge, CloseOnsetsMergeIntoTheStrongest)
{
    const auto [distanceMs, expectedMarks] = GetParam();
    auto tracker = makeTracker(44100);
    const int first = 44100;
    // AddOnset puts in onsets without audio, so FinishProcessing works only on these three.
    tracker->AddOnset(first, 0.3f);
    // distanceMs * 441 / 10 converts milliseconds to samples at 44100 Hz: 30 ms gives 1323 and 60
    // ms gives 2646.
    tracker->AddOnset(first + distanceMs * 441 / 10, 0.2f);
    tracker->AddOnset(5 * 44100, 1.0f); // the strongest, far away
    tracker->FinishProcessing();
    ASSERT_EQ(tracker->GetNumOfOnsetMarks(), expectedMarks);
    // The first mark stays at the first onset, the stronger of the close pair.
    EXPECT_EQ(tracker->GetOnsetTime(0), first);
    // Energies become 1 - e^(-3 e / largest): the strongest gets 1 - e^-3.
    EXPECT_NEAR(tracker->GetOnsetEnergy(expectedMarks - 1), 1.0 - std::exp(-3.0), 1e-6);
    // When merged, the energies add: 0.3 + 0.2 = 0.5 against the largest 1.0, so the first mark
    // gets 1 - e^-1.5, about 0.777. Kept apart it gets 1 - e^-0.9, about 0.593.
    const double merged = expectedMarks == 2 ? 0.5 : 0.3;
    EXPECT_NEAR(tracker->GetOnsetEnergy(0), 1.0 - std::exp(-3.0 * merged), 1e-6);
}

// 30 ms merges and 60 ms does not, so the merge distance lies between the two.
INSTANTIATE_TEST_SUITE_P(Distances, COnsetTrackingMerge, ::testing::Values(MergeCase { 30, 2 }, MergeCase { 60, 3 }));

TEST(CFIRFilter, FiltersInPlaceAndOutOfPlaceAlike)
{
    // With three taps of 0.5, 0.25 and 0.125, the impulse yields them in turn, and the 2 at index
    // 4 yields 1.0, its later outputs falling beyond the block.
    const float coefficients[] = { 0.5f, 0.25f, 0.125f };
    tezOnsetTracking::CFIRFilter* inPlace = nullptr;
    tezOnsetTracking::CFIRFilter* outOfPlace = nullptr;
    ASSERT_EQ(tezOnsetTracking::CFIRFilter::CreateInstance(inPlace, coefficients, 3), kaDENZ::kNoError);
    ASSERT_EQ(tezOnsetTracking::CFIRFilter::CreateInstance(outOfPlace, coefficients, 3), kaDENZ::kNoError);
    std::vector<float> impulse { 1.0f, 0.0f, 0.0f, 0.0f, 2.0f };
    std::vector<float> result(5);
    outOfPlace->Process(impulse.data(), result.data(), 5);
    // The in-place overload overwrites impulse, which the out-of-place call has already read. The
    // two instances keep separate histories.
    inPlace->Process(impulse.data(), 5);
    const std::vector<float> expected { 0.5f, 0.25f, 0.125f, 0.0f, 1.0f };
    EXPECT_EQ(result, expected);
    EXPECT_EQ(impulse, expected);
    outOfPlace->Reset();
    // After Reset the history is empty, so an input of 4 gives only 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(outOfPlace->Process(4.0f), 2.0f);
    tezOnsetTracking::CFIRFilter::DestroyInstance(inPlace);
    // Null coefficients are refused, and the pointer is left null.
    EXPECT_EQ(tezOnsetTracking::CFIRFilter::CreateInstance(inPlace, nullptr, 3), kaDENZ::kInvalidParamError);
    EXPECT_EQ(inPlace, nullptr);
    tezOnsetTracking::CFIRFilter::DestroyInstance(outOfPlace);
    // A second destroy of the same pointer is refused.
    EXPECT_EQ(tezOnsetTracking::CFIRFilter::DestroyInstance(outOfPlace), kaDENZ::kInvalidParamError);
}

TEST(COnsetMarks, ThresholdFilterListsOnlyStrongerMarks)
{
    COnsetMarks marks;
    const float energies[] = { 0.1f, 0.6f, 0.3f, 0.9f };
    for (int i = 0; i < 4; ++i)
        marks.AddMark(100 * (i + 1), energies[i]);
    // The threshold keeps only energies strictly above 0.3: 0.6 and 0.9 at positions 200 and 400,
    // not the 0.3 at 300.
    ASSERT_EQ(marks.SetTransitionThreshold(0.3f), kaDENZ::kNoError);
    ASSERT_EQ(marks.GetNumOfMarks(), 2);
    EXPECT_EQ(marks.GetMark(0), 200);
    EXPECT_EQ(marks.GetMark(1), 400);
    // Index 2 lies beyond the two filtered marks, so the read gives -1.
    EXPECT_EQ(marks.GetMark(2), -1);
    // Everything else still sees all marks.
    EXPECT_FLOAT_EQ(marks.GetTransitionEnergy(2), 0.3f);
    EXPECT_EQ(marks.GetLastMark(), 400);
}

// Mode 1 merges onsets closer than 50 ms while streaming; several bands detect per band.
TEST(COnsetTracking, StreamingModeAndSeveralBandsFindTheClicks)
{
    // 8 s of clicks at 100 BPM.
    const auto rhythm = BeatTestSignals::makeClickTrack(44100, 8, 100, 4);
    // Band edges in Hz for the three-band run.
    const int edges[] = { 500, 2000 };
    // Runs mode 1 with one band, then mode 0 with three bands.
    for (auto [mode, bands] : { std::pair<int, int> { 1, 1 }, { 0, 3 } })
    {
        COnsetTracking* raw = nullptr;
        ASSERT_EQ(COnsetTrackingIntern::CreateInstance(raw, 44100, 1, mode, bands, edges, 0), kaDENZ::kNoError);
        OnsetPtr tracker(raw);
        feed(*tracker, rhythm.samples, 512);
        const auto found = positions(*tracker);
        for (size_t i = 1; i < found.size(); ++i)
            EXPECT_GE(found[i] - found[i - 1], mode == 1 ? 2205 : 0) << i;
        for (double click : rhythm.beatTimes)
        {
            bool near = false;
            for (int position : found)
                near = near || std::fabs(position / 44100.0 - click) < 0.02;
            EXPECT_TRUE(near) << "mode " << mode << " bands " << bands << " click " << click;
        }
        for (int i = 0; i < tracker->GetNumOfOnsetMarks(); ++i)
        {
            // Each energy must lie in (0, 1].
            EXPECT_GT(tracker->GetOnsetEnergy(i), 0.0f);
            EXPECT_LE(tracker->GetOnsetEnergy(i), 1.0f);
        }
    }
}
