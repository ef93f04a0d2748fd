#pragma once
#include "controllable/audio/CrossfadeableSource.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/handle/IntParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
// Stereo balance on the block it is handed: "balance" above 0 attenuates
// channel 0 by (1 - balance), below 0 channel 1 (and every channel from 2 on)
// by (1 + balance). A new attenuation ramps over "balanceRamp" samples.
// Reads its parameters without locks; allocates nothing per block.
class BalanceAudioSource : public tezControllableLib::BasicControllable,
                           public juce::AudioSource,
                           public CrossfadeableSource
{
public:
    BalanceAudioSource();

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

private:
    void processChannel(juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples, double target);

    tezControllableHandle::FloatParamDefHandle balance;
    tezControllableHandle::IntParamDefHandle balanceRamp;
    double currentGain = 1.0;
    double targetGain = 1.0;
    int rampLength = 0;
};
}
