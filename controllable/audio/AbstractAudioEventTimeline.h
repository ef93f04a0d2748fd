#pragma once
#include "controllable/audio/AudioEventTimeline.h"

namespace tezControllableAudio
{
// A timeline that counts whole samples and shows them as time in its own
// units; times written are snapped to whole samples.
class AbstractAudioEventTimeline : public AudioEventTimeline
{
public:
    virtual double samples2Time(juce::int64 samples) const = 0;
    virtual juce::int64 time2Samples(double time) const = 0;

    void setCurrentTime(const double& newTime) override;
    void incrementCurrentTime(const int& numSamples) override;
    int getSamplesUntil(const double& eventTime) const override
    {
        return (int) (time2Samples(eventTime) - samplePosition);
    }
    // Half a sample early counts as now, so rounding never skips an event.
    bool isNowOrLater(const double& eventTime) const override
    {
        return eventTime >= getCurrentTime() - 0.5 * getResolution();
    }
    double getResolution() const override { return samples2Time(1); }

    juce::int64 getSamplePosition() const { return samplePosition; }

protected:
    juce::int64 samplePosition = 0;
};
}
