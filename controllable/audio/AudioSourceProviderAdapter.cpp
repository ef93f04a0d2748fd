/*
 * Wraps a JUCE audio source as a chain root, forwarding to it as a controllable when it is one;
 * the destructor unhooks forwarding before deleting an owned source that is not a controllable.
 */
#include "controllable/audio/AudioSourceProviderAdapter.h"

namespace tezControllableAudio
{
AudioSourceProviderAdapter::AudioSourceProviderAdapter(juce::AudioSource* wrappedSource, bool owned)
    : ForwardingControllable(dynamic_cast<tezControllableAPI::Controllable*>(wrappedSource)), source(wrappedSource),
      ownsSource(owned), sourceAsControllable(dynamic_cast<tezControllableAPI::Controllable*>(wrappedSource)),
      sourceAsPositionable(dynamic_cast<juce::PositionableAudioSource*>(wrappedSource))
{
}

AudioSourceProviderAdapter::~AudioSourceProviderAdapter()
{
    // Forwarding is detached first, so the controllable no longer points at the source when it
    // goes.
    setTarget(nullptr);
    if (ownsSource && sourceAsControllable == nullptr)
        delete source;
}
}
