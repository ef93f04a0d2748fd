/*
 * Builds the chained adapter and its wrapper around the same source. Teardown order matters
 * because the wrapper holds raw pointers to the source and to this adapter.
 */
#include "controllable/audio/ChainableAudioSourceProviderAdapter.h"

namespace tezControllableAudio
{
ChainableAudioSourceProviderAdapter::ChainableAudioSourceProviderAdapter(juce::AudioSource* wrappedSource, bool owned)
    : ForwardingControllable(dynamic_cast<tezControllableAPI::Controllable*>(wrappedSource)), source(wrappedSource),
      ownsSource(owned), sourceAsControllable(dynamic_cast<tezControllableAPI::Controllable*>(wrappedSource)),
      sourceAsPositionable(dynamic_cast<juce::PositionableAudioSource*>(wrappedSource)),
      wrapper(std::make_unique<FilteringAudioSourceWrapper>(wrappedSource, this))
{
}

ChainableAudioSourceProviderAdapter::~ChainableAudioSourceProviderAdapter()
{
    // The wrapper goes first, so nothing can pull the source through it while the rest is torn
    // down.
    wrapper.reset();
    setTarget(nullptr);
    // A source that is a controllable is left to its reference count, even when owned.
    if (ownsSource && sourceAsControllable == nullptr)
        delete source;
}
}
