#pragma once
#include "controllable/audio/AbstractAudioEventTimeline.h"
#include "controllable/audio/DefaultTimeConverter.h"
#include <cmath>

namespace tezControllableAudio
{
// Time in seconds at the sample rate of its parameter "sampleRate"
// (44100 by default); "currentTime" shows as minutes:seconds.hundredths.
class ContinuosSecondsTimeline : public AbstractAudioEventTimeline
{
public:
    ContinuosSecondsTimeline() : sampleRate(tezControllableAPI::ParameterType::FLOAT->createParameter("sampleRate"))
    {
        sampleRate.defaultValue = 44100.0;
        addParameter(sampleRate.getParameterDef(), false);
        currentTime.getParameterDef()->setConverter(new DefaultTimeConverter());
    }

    double samples2Time(juce::int64 samples) const override { return (double) samples / getSampleRate(); }
    // Rounded to the nearest sample, ties to even.
    juce::int64 time2Samples(double time) const override
    {
        return (juce::int64) std::nearbyint(time * getSampleRate());
    }

    double getSampleRate() const
    {
        return tezControllableLib::GenericParameterValue<double>::loadRaw(sampleRate.rawValue);
    }

private:
    tezControllableHandle::FloatParamDefHandle sampleRate;
};
}
