#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/audio/AudioEventQueue.h"
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/handle/IntParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/DispatchingControllable.h"
#include "controllable/lib/TargetProvider.h"

namespace tezControllableAudio
{
// Strings audio sources together: pulling the chain pulls its last stage,
// which pulls the one before it, down to the root. One controllable shows
// the parameters of all controllable stages (a name found in several is
// served as the strategy decides). Build it on one thread (root first, then
// stages), then pull it from one thread; its members are not locked.
class AudioSourceChain : public juce::AudioSource, public AudioSourceProvider, public tezControllableLib::TargetProvider
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioSourceChain>;

    // Marker 100 counts the samples delivered in the current block.
    static constexpr int samplesInBlockMarker = 100;

    // Without a timeline the chain counts samples.
    AudioSourceChain(tezControllableLib::ForwardingStrategy* strategy, AudioEventTimeline* timeline);
    // Leaves queue and controllable null until initialize().
    AudioSourceChain();
    ~AudioSourceChain() override;

    // juce::AudioSource: root first, then every stage in order. A missing
    // root or last stage leaves the caller's buffer untouched.
    void prepareToPlay(int samplesPerBlockExpected, double newSampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    // Presents the whole chain as one positionable source from now on.
    virtual void enablePositionableProxy();
    virtual void setRootSource(juce::AudioSource* source, bool owned);
    virtual void setRootSource(AudioSourceProvider* provider);
    virtual void addSource(juce::AudioSource* source, bool owned);
    virtual void addSource(ChainableAudioSourceProvider* provider);
    juce::AudioSource* getAudioSource() override;
    bool isControllable() override { return controllable != nullptr; }
    tezControllableAPI::Controllable* getControllable() override { return controllable.get(); }
    bool isPositionable() override;
    juce::PositionableAudioSource* getPositionableAudioSource() override;
    juce::ReferenceCountedArray<tezControllableAPI::Controllable> getTargets() override { return targets; }
    virtual void readSamplesAndIncreaseTime(juce::AudioSource* source, const juce::AudioSourceChannelInfo& info,
                                            int numSamples);
    virtual void triggerEvent(juce::ReferenceCountedObjectPtr<AudioEvent> event, juce::AudioSource* source);
    virtual void initialize(tezControllableLib::ForwardingStrategy* strategy, AudioEventTimeline* timeline);
    virtual void onEventAdded(AudioEvent*) {}
    virtual void onEventRemoved(AudioEvent*) {}
    virtual void onAfterSamplesRead(int) {}

    // Tells the stages after `changed` (all of them for the root or null)
    // that their input changed, e.g. because a file was opened.
    void informThatInputChanged(AudioSourceProvider* changed);

    juce::PositionableAudioSource* getPositionableRootSource();
    AudioSourceProvider* getRootProvider() const { return rootProvider.get(); }
    const juce::ReferenceCountedArray<ChainableAudioSourceProvider>& getChainedProviders() const
    {
        return chainedProviders;
    }
    AudioEventQueue* getEventQueue() const { return eventQueue.get(); }
    // Puts the event into the queue and its parameters among the chain's targets.
    void addEvent(AudioEvent* event);
    void removeEvent(AudioEvent* event);
    double getSampleRate() const { return sampleRate; }

    // Named counters; an id used for the first time starts at 0.
    void setMarker(int id, int value);
    int getMarker(int id);
    int incrMarker(int id, int delta);
    int getMarkerIndex(int id);

    class PositionableProxy;

private:
    AudioSourceProvider::Ptr rootProvider;
    juce::ReferenceCountedArray<ChainableAudioSourceProvider> chainedProviders;
    AudioEventQueue::Ptr eventQueue;
    juce::ReferenceCountedObjectPtr<tezControllableLib::DispatchingControllable> controllable;
    juce::ReferenceCountedArray<tezControllableAPI::Controllable> targets;
    double sampleRate = 0.0;
    juce::Array<int> markerIds;
    juce::Array<int> markerValues;
    juce::ReferenceCountedObjectPtr<PositionableProxy> proxy;
};

// The chain seen as one positionable source: seeking seeks the chain's last
// positionable stage (or the root), pulling pulls the chain. Its
// "nextReadPosition" and "totalLength" follow that stage (shown clamped to
// the int range; seeking and pulling use 64-bit positions).
class AudioSourceChain::PositionableProxy : public juce::PositionableAudioSource,
                                            public tezControllableLib::BasicControllable,
                                            public tezControllableAPI::ParameterChangeListener
{
public:
    explicit PositionableProxy(AudioSourceChain* owningChain);
    ~PositionableProxy() override;

    void prepareToPlay(int samplesPerBlockExpected, double newSampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping(bool shouldLoop) override;

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override;

    juce::PositionableAudioSource* getTarget() const { return target; }

private:
    void publishPosition();
    void publishLength();

    juce::PositionableAudioSource* target = nullptr;
    AudioSourceChain* chain;
    tezControllableHandle::IntParamDefHandle nextReadPosition;
    tezControllableHandle::IntParamDefHandle totalLength;
    tezControllableAPI::Parameter::Ptr observedRootLength;
};
}
