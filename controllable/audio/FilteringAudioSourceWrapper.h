#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
class ChainableAudioSourceProvider;

// Lets a plain source work in place on what its provider's input delivers:
// a block is first pulled from the input, then handed to the source.
class FilteringAudioSourceWrapper : public juce::AudioSource
{
public:
    FilteringAudioSourceWrapper(juce::AudioSource* wrappedSource, ChainableAudioSourceProvider* owningProvider)
        : source(wrappedSource), provider(owningProvider)
    {
    }

    // Only the wrapped source: the chain prepares every stage itself.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    juce::AudioSource* getWrappedSource() const { return source; }

private:
    juce::AudioSource* source;
    ChainableAudioSourceProvider* provider;
};
}
