#pragma once
#include "controllable/audio/AudioSourceProvider.h"

namespace tezControllableAudio
{
// A provider whose audio source can seek: it is its positionable source.
class PositionableAudioSourceProvider : public AudioSourceProvider
{
public:
    juce::AudioSource* getAudioSource() override { return getPositionableAudioSource(); }
    bool isPositionable() override { return true; }
};
}
