/*
 * Runs a chain of audio sources: a root provider, then chained providers that are each fed by the
 * one before. Each block is pulled from the last stage. The block is split at the sample offsets
 * of events from the chain's queue, so every event fires between the reads before and after it,
 * and the queue's timeline advances by the samples read. The controllables of the stages, the
 * events and an optional positionable proxy are kept as targets. The proxy stands in front of the
 * chain as a positionable source and mirrors the read position and length into int parameters.
 */
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/audio/AudioSourceProviderAdapter.h"
#include "controllable/audio/ChainableAudioSourceProviderAdapter.h"

namespace tezControllableAudio
{
namespace
{
// What an int parameter can show of a 64-bit sample count.
int clampToInt(juce::int64 samples)
{
    // Example: a position of 3,000,000,000 samples shows as 2,147,483,647; counts below the int
    // range pin to its minimum.
    return (int) juce::jlimit<juce::int64>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), samples);
}
}

AudioSourceChain::AudioSourceChain(tezControllableLib::ForwardingStrategy* strategy, AudioEventTimeline* timeline)
{
    initialize(strategy, timeline);
}

// Leaves the queue and controllable unset until initialize runs; without a queue, events are
// ignored and blocks play straight through.
AudioSourceChain::AudioSourceChain() = default;

AudioSourceChain::~AudioSourceChain()
{
    // The proxy and the controllable point back at this chain.
    proxy = nullptr;
    if (controllable != nullptr)
        controllable->setTargetProvider(nullptr, false);
    // The providers are dropped last, after everything that points back at the chain.
    controllable = nullptr;
    targets.clear();
    chainedProviders.clear();
    rootProvider = nullptr;
}

// Each call makes a fresh queue, using the given timeline or a new sample timeline, and a fresh
// controllable.
void AudioSourceChain::initialize(tezControllableLib::ForwardingStrategy* strategy, AudioEventTimeline* timeline)
{
    eventQueue = new AudioEventQueue(timeline);
    controllable = new tezControllableLib::DispatchingControllable(this, strategy);
}

void AudioSourceChain::setRootSource(AudioSourceProvider* provider)
{
    // A null root leaves getNextAudioBlock returning without touching the buffer.
    rootProvider = provider;
    if (provider == nullptr)
        return;
    // The root has no predecessor, hence null.
    provider->addedToChain(this, nullptr);
    if (provider->isControllable())
        if (auto* target = provider->getControllable())
            targets.add(target);
}

void AudioSourceChain::setRootSource(juce::AudioSource* source, bool owned)
{
    setRootSource(new AudioSourceProviderAdapter(source, owned));
}

void AudioSourceChain::addSource(ChainableAudioSourceProvider* provider)
{
    if (provider == nullptr)
        return;
    // Each new stage is fed by the last one added, or by the root when none is chained yet; a
    // stage added before any root gets null.
    AudioSourceProvider* previous = chainedProviders.isEmpty() ? rootProvider.get() : chainedProviders.getLast().get();
    provider->addedToChain(this, previous);
    chainedProviders.add(provider);
    if (provider->isControllable())
        if (auto* target = provider->getControllable())
            targets.add(target);
}

void AudioSourceChain::addSource(juce::AudioSource* source, bool owned)
{
    addSource(new ChainableAudioSourceProviderAdapter(source, owned));
}

juce::AudioSource* AudioSourceChain::getAudioSource()
{
    // With a proxy, players must pull through it so that seeks and position reports go through its
    // bookkeeping.
    if (proxy != nullptr)
        return proxy.get();
    return this;
}

bool AudioSourceChain::isPositionable()
{
    return rootProvider != nullptr && rootProvider->isPositionable();
}

juce::PositionableAudioSource* AudioSourceChain::getPositionableAudioSource()
{
    // Null until enablePositionableProxy runs.
    return proxy.get();
}

juce::PositionableAudioSource* AudioSourceChain::getPositionableRootSource()
{
    return rootProvider != nullptr ? rootProvider->getPositionableAudioSource() : nullptr;
}

void AudioSourceChain::enablePositionableProxy()
{
    if (proxy != nullptr)
        return;
    // The proxy picks its target when it is made, so it does not see stages added later.
    proxy = new PositionableProxy(this);
    targets.add(proxy.get());
}

void AudioSourceChain::prepareToPlay(int samplesPerBlockExpected, double newSampleRate)
{
    if (rootProvider != nullptr)
        if (auto* source = rootProvider->getAudioSource())
            source->prepareToPlay(samplesPerBlockExpected, newSampleRate);
    for (auto* provider : chainedProviders)
        if (auto* source = provider->getAudioSource())
            source->prepareToPlay(samplesPerBlockExpected, newSampleRate);
    sampleRate = newSampleRate;
}

void AudioSourceChain::releaseResources()
{
    if (rootProvider != nullptr)
        if (auto* source = rootProvider->getAudioSource())
            source->releaseResources();
    for (auto* provider : chainedProviders)
        if (auto* source = provider->getAudioSource())
            source->releaseResources();
}

void AudioSourceChain::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // Reset for each block; readSamplesAndIncreaseTime adds every read to it.
    setMarker(samplesInBlockMarker, 0);
    if (rootProvider == nullptr)
        return;
    juce::AudioSource* source = rootProvider->getAudioSource();
    // Only the last stage's source is read here; earlier stages are reached through it.
    if (! chainedProviders.isEmpty())
        source = chainedProviders.getLast()->getAudioSource();
    if (source == nullptr)
        return;

    juce::AudioSourceChannelInfo remainingInfo(info);
    int remaining = remainingInfo.numSamples;
    // Example: for 512 samples with an event at offset 100, 100 samples are read and time
    // advances. The next pass finds the event at offset 0 and fires it. The remaining 412 are then
    // read unless another event falls inside them.
    while (remaining > 0)
    {
        int offset = -1;
        AudioEvent::Ptr event = eventQueue != nullptr ? eventQueue->getNextEvent(&offset) : nullptr;
        // An event at or beyond the end of the block waits for a later block.
        if (event == nullptr || offset >= remaining)
        {
            readSamplesAndIncreaseTime(source, remainingInfo, remaining);
            remainingInfo.startSample += remaining;
            break;
        }
        // At offset 0 the event fires at once; its record in beforeEventTriggered keeps it from
        // being returned again at this sample.
        if (offset > 0)
        {
            readSamplesAndIncreaseTime(source, remainingInfo, offset);
            remainingInfo.startSample += offset;
            remaining -= offset;
            if (remaining <= 0)
                break;
        }
        triggerEvent(event, source);
    }
}

void AudioSourceChain::readSamplesAndIncreaseTime(juce::AudioSource* source, const juce::AudioSourceChannelInfo& info,
                                                  int numSamples)
{
    // A copy that keeps the caller's startSample but covers only numSamples.
    juce::AudioSourceChannelInfo part(info);
    part.numSamples = numSamples;
    source->getNextAudioBlock(part);
    incrMarker(samplesInBlockMarker, numSamples);
    // Advancing the timeline makes the next offset from getNextEvent count from the new position.
    if (eventQueue != nullptr)
        if (auto* timeline = eventQueue->getTimeline())
            timeline->incrementCurrentTime(numSamples);
    onAfterSamplesRead(numSamples);
}

void AudioSourceChain::addEvent(AudioEvent* event)
{
    if (event == nullptr || eventQueue == nullptr)
        return;
    eventQueue->add(event);
    // Events also become targets, next to the stages' controllables.
    targets.add(event);
    onEventAdded(event);
}

void AudioSourceChain::removeEvent(AudioEvent* event)
{
    if (event == nullptr || eventQueue == nullptr)
        return;
    // Held so the event outlives its removal from the queue and the targets until onEventRemoved
    // has seen it.
    AudioEvent::Ptr keepAlive(event);
    eventQueue->remove(event);
    targets.removeObject(event);
    onEventRemoved(event);
}

void AudioSourceChain::triggerEvent(juce::ReferenceCountedObjectPtr<AudioEvent> event, juce::AudioSource*)
{
    if (event != nullptr)
        event->trigger();
}

void AudioSourceChain::informThatInputChanged(AudioSourceProvider* changed)
{
    // Stages after the changed one are told, starting after its last entry. If it is not a chained
    // stage, for instance the root, every stage is told.
    int start = 0;
    for (int index = 0; index < chainedProviders.size(); ++index)
        if (chainedProviders.getUnchecked(index).get() == changed)
            start = index + 1;
    for (int index = start; index < chainedProviders.size(); ++index)
    {
        AudioSourceProvider* previous =
            index == 0 ? rootProvider.get() : chainedProviders.getUnchecked(index - 1).get();
        chainedProviders.getUnchecked(index)->onInputChanged(this, previous, previous);
    }
}

int AudioSourceChain::getMarkerIndex(int id)
{
    // An unknown id gets a new slot set to 0, so reading any marker always yields a value.
    const int index = markerIds.indexOf(id);
    if (index >= 0)
        return index;
    markerIds.add(id);
    markerValues.add(0);
    return markerIds.size() - 1;
}

void AudioSourceChain::setMarker(int id, int value)
{
    markerValues.set(getMarkerIndex(id), value);
}

int AudioSourceChain::getMarker(int id)
{
    return markerValues[getMarkerIndex(id)];
}

int AudioSourceChain::incrMarker(int id, int delta)
{
    const int index = getMarkerIndex(id);
    const int value = markerValues[index] + delta;
    markerValues.set(index, value);
    return value;
}

AudioSourceChain::PositionableProxy::PositionableProxy(AudioSourceChain* owningChain)
    : chain(owningChain), nextReadPosition(tezControllableAPI::ParameterType::INT->createParameter("nextReadPosition")),
      totalLength(tezControllableAPI::ParameterType::INT->createParameter("totalLength"))
{
    addParameter(nextReadPosition.getParameterDef(), true);
    addParameter(totalLength.getParameterDef(), true);

    const auto& stages = chain->getChainedProviders();
    // The search runs from the last stage backwards, so the stage nearest the output wins. If no
    // stage is positionable, the root's positionable source is used. If there is none of those
    // either, target stays null and the proxy reports 0.
    for (int index = stages.size(); --index >= 0;)
        if (stages.getUnchecked(index)->isPositionable())
        {
            target = stages.getUnchecked(index)->getPositionableAudioSource();
            break;
        }
    if (target == nullptr)
        target = chain->getPositionableRootSource();

    // Only the root's totalLength is watched; other length changes are published only here and in
    // prepareToPlay.
    if (auto* root = chain->getRootProvider();
        root != nullptr && root->isControllable() && root->getControllable() != nullptr)
        observedRootLength = root->getControllable()->getParameter("totalLength");
    // Synchronous, so the length is right as soon as a file has opened.
    if (observedRootLength != nullptr)
        observedRootLength->addChangeListener(this, true);
    // Published now, so the parameters hold real values before the first block.
    publishPosition();
    publishLength();
}

AudioSourceChain::PositionableProxy::~PositionableProxy()
{
    if (observedRootLength != nullptr)
        observedRootLength->removeChangeListener(this, true);
}

void AudioSourceChain::PositionableProxy::publishPosition()
{
    if (target != nullptr)
        nextReadPosition.setValue(clampToInt(target->getNextReadPosition()));
}

void AudioSourceChain::PositionableProxy::publishLength()
{
    if (target != nullptr)
        totalLength.setValue(clampToInt(target->getTotalLength()));
}

void AudioSourceChain::PositionableProxy::prepareToPlay(int samplesPerBlockExpected, double newSampleRate)
{
    chain->prepareToPlay(samplesPerBlockExpected, newSampleRate);
    publishPosition();
    publishLength();
}

void AudioSourceChain::PositionableProxy::releaseResources()
{
    chain->releaseResources();
}

void AudioSourceChain::PositionableProxy::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // Compared as shown: beyond the int range the parameter stays at its
    // limit and must not be mistaken for a seek.
    if (target != nullptr && nextReadPosition.getValue() != clampToInt(target->getNextReadPosition()))
        target->setNextReadPosition(nextReadPosition.getValue());
    // The position read afterwards is published, so the next block's comparison treats only an
    // outside write as a seek.
    chain->getNextAudioBlock(info);
    publishPosition();
}

void AudioSourceChain::PositionableProxy::setNextReadPosition(juce::int64 newPosition)
{
    if (target == nullptr)
        return;
    // Published at once, so a reader of the parameter sees the seek before the next block.
    target->setNextReadPosition(newPosition);
    publishPosition();
}

juce::int64 AudioSourceChain::PositionableProxy::getNextReadPosition() const
{
    // Without a target, position and length read as 0 and looping is off.
    return target != nullptr ? target->getNextReadPosition() : 0;
}

juce::int64 AudioSourceChain::PositionableProxy::getTotalLength() const
{
    return target != nullptr ? target->getTotalLength() : 0;
}

bool AudioSourceChain::PositionableProxy::isLooping() const
{
    return target != nullptr && target->isLooping();
}

void AudioSourceChain::PositionableProxy::setLooping(bool shouldLoop)
{
    if (target != nullptr)
        target->setLooping(shouldLoop);
}

void AudioSourceChain::PositionableProxy::changeListenerCallback(tezControllableAPI::Parameter::Ptr changed)
{
    // Any other parameter, and null, is ignored.
    if (changed != nullptr && changed == observedRootLength)
        publishLength();
}
}
