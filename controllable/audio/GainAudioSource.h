#pragma once
#include "controllable/audio/CrossfadeableSource.h"
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/handle/IntParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
// Multiplies the block it is handed by "gain" (linear; "gainDb" is the same
// in decibels). A change of "gain" ramps over "gainRamp" samples; with
// "detectClipping" on, "clipping" turns true at a peak above 1 and is
// released "clipReleaseSamples" later. The block callback reads the
// parameters without locks and allocates nothing; "clipping" listeners on
// the message thread are told asynchronously.
class GainAudioSource : public tezControllableLib::BasicControllable,
                        public juce::AudioSource,
                        public CrossfadeableSource
{
public:
    GainAudioSource();

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    tezControllableAPI::Parameter::Ptr getGain() { return gain.getParameter(); }

    // The next block applies the target at once.
    void onEndCrossfadeOut() override;

    double getCurrentGain() const { return currentGain; }

private:
    void applyConstantGain(juce::AudioBuffer<float>& buffer, int start, int numSamples, double gainToApply);
    void detectClipping(const juce::AudioSourceChannelInfo& info);

    tezControllableHandle::FloatParamDefHandle gain;
    tezControllableAPI::ParameterDef::Ptr gainDb;
    tezControllableHandle::IntParamDefHandle gainRamp;
    tezControllableHandle::BoolParamDefHandle detectClippingSwitch;
    tezControllableHandle::BoolParamDefHandle clipping;
    tezControllableHandle::IntParamDefHandle clipReleaseSamples;

    double currentGain = 1.0;
    double targetGain = 1.0;
    bool rampReset = false;
    int rampLength = 0;
    int clipReleaseCounter = 0;
};
}
