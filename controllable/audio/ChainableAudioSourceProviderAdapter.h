/*
 * Declares the adapter that turns a plain JUCE source into a chained stage. The chain is handed
 * the wrapper rather than the source itself, so every pull reaches the input before the source.
 * The controllable and positionable views, though, are the source's own.
 */
#pragma once
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/audio/FilteringAudioSourceWrapper.h"
#include "controllable/lib/ForwardingControllable.h"
#include <memory>

namespace tezControllableAudio
{
// Makes a plain JUCE source a chained stage: its wrapper first pulls the
// input, then lets the source process the block in place.
class ChainableAudioSourceProviderAdapter : public ChainableAudioSourceProvider,
                                            public tezControllableLib::ForwardingControllable
{
public:
    // Ownership as for AudioSourceProviderAdapter.
    ChainableAudioSourceProviderAdapter(juce::AudioSource* wrappedSource, bool owned);
    ~ChainableAudioSourceProviderAdapter() override;

    // The wrapper is what the chain prepares and pulls. getWrappedSource gives the bare source.
    juce::AudioSource* getAudioSource() override { return wrapper.get(); }
    bool isControllable() override { return sourceAsControllable != nullptr; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    // Positioning goes to the source itself, not through the wrapper.
    bool isPositionable() override { return sourceAsPositionable != nullptr; }
    juce::PositionableAudioSource* getPositionableAudioSource() override { return sourceAsPositionable; }
    // Nothing to do here, because the wrapper asks the provider for its current input on every
    // block.
    void onInputChanged(AudioSourceChain*, AudioSourceProvider*, AudioSourceProvider*) override {}

    juce::AudioSource* getWrappedSource() const { return source; }

private:
    juce::AudioSource* source;
    bool ownsSource;
    tezControllableAPI::Controllable* sourceAsControllable;
    juce::PositionableAudioSource* sourceAsPositionable;
    // Holds a pointer back to this adapter, so it has to be destroyed before the adapter's other
    // members.
    std::unique_ptr<FilteringAudioSourceWrapper> wrapper;
};
}
