#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
// An audio source that does nothing: a base for stages that only listen.
class BasicAudioSource : public juce::AudioSource
{
public:
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo&) override {}
};
}
