/*
 * Audio event timeline whose clock advances one unit per sample.
 */
#pragma once
#include "controllable/audio/AudioEventTimeline.h"

namespace tezControllableAudio
{
// Time counted in samples.
class SampleEventTimeline : public AudioEventTimeline
{
public:
    double getResolution() const override { return 1.0; }
    // The cast truncates toward zero: an event at 10.7 with the clock at 3 is 7 samples away.
    int getSamplesUntil(const double& eventTime) const override { return (int) (eventTime - getCurrentTime()); }
    void incrementCurrentTime(const int& numSamples) override { setCurrentTime(getCurrentTime() + numSamples); }
    bool isNowOrLater(const double& eventTime) const override { return eventTime >= getCurrentTime(); }
};
}
