#pragma once
#include "controllable/api/Parameter.h"
#include "controllable/audio/AudioSourceProvider.h"

namespace tezControllableAudio
{
// A stage that processes, in place, the audio of the stage before it (its
// input), which the chain gives it when it is added.
class ChainableAudioSourceProvider : public AudioSourceProvider
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ChainableAudioSourceProvider>;

    void addedToChain(AudioSourceChain* newChain, AudioSourceProvider* previous) override;

    virtual AudioSourceProvider* getChainedInput() { return input.get(); }

    // The first parameter of that name found walking back through the
    // inputs (only through chainable ones), or null.
    virtual tezControllableAPI::Parameter* getChainedParameter(const juce::String& name);

    virtual void removedFromChain(AudioSourceChain*);
    virtual void onInputChanged(AudioSourceChain* changedChain, AudioSourceProvider* oldInput,
                                AudioSourceProvider* newInput) = 0;

    AudioSourceChain* getChain() const { return chain; }

protected:
    AudioSourceProvider::Ptr input;
    AudioSourceChain* chain = nullptr;
};
}
