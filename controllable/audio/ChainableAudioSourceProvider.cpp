/*
 * Links a stage to its chain and its previous stage, and looks up parameters by walking back
 * through the inputs.
 */
#include "controllable/audio/ChainableAudioSourceProvider.h"

namespace tezControllableAudio
{
void ChainableAudioSourceProvider::addedToChain(AudioSourceChain* newChain, AudioSourceProvider* previous)
{
    chain = newChain;
    // The old input is held here until onInputChanged has run. The callback fires even when the
    // input stays the same.
    AudioSourceProvider::Ptr oldInput = input;
    if (previous != input.get())
        input = previous;
    onInputChanged(newChain, oldInput.get(), previous);
}

tezControllableAPI::Parameter* ChainableAudioSourceProvider::getChainedParameter(const juce::String& name)
{
    AudioSourceProvider* provider = input.get();
    while (provider != nullptr)
    {
        if (provider->isControllable())
            if (auto* controllable = provider->getControllable())
                if (auto* parameter = controllable->getParameter(name))
                    return parameter;
        // A non-chainable provider, such as a root adapter, is searched and then ends the walk.
        auto* chainable = dynamic_cast<ChainableAudioSourceProvider*>(provider);
        if (chainable == nullptr)
            break;
        provider = chainable->getChainedInput();
    }
    return nullptr;
}

// Drops the input reference so a removed stage no longer keeps the previous stage alive.
void ChainableAudioSourceProvider::removedFromChain(AudioSourceChain*)
{
    chain = nullptr;
    input = nullptr;
}
}
