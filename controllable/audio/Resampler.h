#pragma once
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

namespace tezControllableAudio
{
// A chained stage that changes the playback rate of its input:
// "resamplingRatio" input samples are consumed per output sample (2 plays
// twice as fast, an octave up); "resamplingLinear" is the same ratio as a
// base-32 logarithm (-1 .. 1) for a linear control. The resampling source is
// made when the stage gets an input and replaced, keeping the ratio, when the
// input changes; resamplerLock guards the swap against the block callback.
class Resampler : public ChainableAudioSourceProvider,
                  public tezControllableLib::BasicControllable,
                  public juce::AudioSource
{
public:
    Resampler();
    ~Resampler() override;

    juce::AudioSource* getAudioSource() override { return this; }
    bool isControllable() override { return true; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    void onInputChanged(AudioSourceChain* changedChain, AudioSourceProvider* oldInput,
                        AudioSourceProvider* newInput) override;

    // Without an input these do nothing and a block is silent.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

private:
    std::unique_ptr<juce::ResamplingAudioSource> resamplingSource;
    juce::AudioSource* currentInput = nullptr;
    juce::CriticalSection resamplerLock;
    tezControllableHandle::FloatParamDefHandle resamplingRatio;
    tezControllableHandle::FloatParamDefHandle resamplingLinear;
};
}
