#pragma once
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
// A chained stage that plays its positionable input backwards while
// "reverse" is on: its own position 0 is the input's last sample. It keeps
// its own play position and repositions the input before each reversed
// block and once after leaving reverse mode. No lock; the scratch buffer is
// sized in prepareToPlay (at least 6 channels).
class PositionableReverser : public ChainableAudioSourceProvider,
                             public juce::PositionableAudioSource,
                             public tezControllableLib::BasicControllable
{
public:
    PositionableReverser();

    juce::AudioSource* getAudioSource() override { return this; }
    juce::PositionableAudioSource* getPositionableAudioSource() override { return this; }
    bool isPositionable() override { return true; }
    bool isControllable() override { return true; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    void onInputChanged(AudioSourceChain*, AudioSourceProvider*, AudioSourceProvider*) override {}

    void prepareToPlay(int samplesPerBlockExpected, double) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return nextReadPosition; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping(bool shouldLoop) override;

    // destination sample start + k = source sample start + n - 1 - k, per
    // destination channel, n = destination.numSamples.
    void reverseBlock(const juce::AudioSourceChannelInfo& source, const juce::AudioSourceChannelInfo& destination);

private:
    juce::PositionableAudioSource* getInputPositionable() const;

    tezControllableHandle::BoolParamDefHandle reverse;
    int nextReadPosition = 0;
    bool positionChanged = false;
    juce::AudioBuffer<float> scratch { 1, 0 };
};
}
