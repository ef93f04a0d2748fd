#pragma once
#include "controllable/api/Controllable.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
class AudioSourceChain;

// A stage of an audio source chain: supplies a JUCE audio source and,
// optionally, a controllable and a positionable view of it.
class AudioSourceProvider : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioSourceProvider>;

    ~AudioSourceProvider() override = default;

    virtual juce::AudioSource* getAudioSource() = 0;
    virtual bool isControllable() = 0;
    virtual tezControllableAPI::Controllable* getControllable() { return nullptr; }
    virtual bool isPositionable() { return false; }
    virtual juce::PositionableAudioSource* getPositionableAudioSource() { return nullptr; }
    virtual void addedToChain(AudioSourceChain*, AudioSourceProvider*) {}
};
}
