/*
 * Forwards prepare and release to the wrapped source only. Pulling fills the block from the
 * provider's current input, then lets the source work on that same buffer.
 */
#include "controllable/audio/FilteringAudioSourceWrapper.h"
#include "controllable/audio/ChainableAudioSourceProvider.h"

namespace tezControllableAudio
{
void FilteringAudioSourceWrapper::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    if (source != nullptr)
        source->prepareToPlay(samplesPerBlockExpected, sampleRate);
}

void FilteringAudioSourceWrapper::releaseResources()
{
    if (source != nullptr)
        source->releaseResources();
}

void FilteringAudioSourceWrapper::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // Without a provider, input or input source, the wrapped source gets the buffer as the caller
    // handed it.
    if (provider != nullptr)
        if (auto* input = provider->getChainedInput())
            if (auto* inputSource = input->getAudioSource())
                inputSource->getNextAudioBlock(info);
    if (source != nullptr)
        source->getNextAudioBlock(info);
}
}
