#include "BeatTestSignals.h"
#include "beat_engine/COnsetTrackingIntern.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct OnsetDeleter
{
    void operator()(COnsetTracking* tracker) const { COnsetTracking::DestroyInstance(tracker); }
};
using OnsetPtr = std::unique_ptr<COnsetTracking, OnsetDeleter>;

OnsetPtr makeTracker(float rate, int channels = 1)
{
    COnsetTracking* tracker = nullptr;
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, rate, channels), kaDENZ::kNoError);
    return OnsetPtr(tracker);
}

void feed(COnsetTracking& tracker, const std::vector<float>& samples, int blockSize)
{
    for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
    {
        const float* channel = samples.data() + start;
        tracker.Process(&channel, (int) std::min((size_t) blockSize, samples.size() - start));
    }
    tracker.FinishProcessing();
}
}

TEST(COnsetTracking, PrintClicks)
{
    auto rhythm = BeatTestSignals::makeClickTrack(44100, 10, 120, 4);
    auto tracker = makeTracker(44100);
    feed(*tracker, rhythm.samples, 512);
    for (int i = 0; i < tracker->GetNumOfOnsetMarks(); ++i)
        printf("%d %f\n", tracker->GetOnsetTime(i), tracker->GetOnsetEnergy(i));
}
