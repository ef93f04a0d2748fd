#pragma once
#include "controllable/audio/AudioSourceProvider.h"
#include "controllable/lib/ForwardingControllable.h"

namespace tezControllableAudio
{
// Makes a plain JUCE source the root of a chain. Its controllable shows the
// source's parameters when the source is itself a controllable.
class AudioSourceProviderAdapter : public AudioSourceProvider, public tezControllableLib::ForwardingControllable
{
public:
    // With `owned` true the adapter deletes the source (a source that is a
    // controllable is reference-counted instead and goes with its last reference).
    AudioSourceProviderAdapter(juce::AudioSource* wrappedSource, bool owned);
    ~AudioSourceProviderAdapter() override;

    juce::AudioSource* getAudioSource() override { return source; }
    bool isControllable() override { return sourceAsControllable != nullptr; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    bool isPositionable() override { return sourceAsPositionable != nullptr; }
    juce::PositionableAudioSource* getPositionableAudioSource() override { return sourceAsPositionable; }

private:
    juce::AudioSource* source;
    bool ownsSource;
    tezControllableAPI::Controllable* sourceAsControllable;
    juce::PositionableAudioSource* sourceAsPositionable;
};
}
