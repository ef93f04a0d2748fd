#pragma once
#include "controllable/audio/AudioEvent.h"
#include "controllable/audio/AudioEventTimeline.h"
#include <atomic>

namespace tezControllableAudio
{
// The events of one chain, kept sorted by time (at equal times higher
// priority first), and the timeline that tells the stream's time. Events may
// be added, removed or re-timed on any thread while the chain's thread asks
// for the next one: the lock guards the list, sorting and scanning.
class AudioEventQueue : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioEventQueue>;

    // Without a timeline a SampleEventTimeline is made.
    explicit AudioEventQueue(AudioEventTimeline* eventTimeline);
    ~AudioEventQueue() override;

    void setTimeline(AudioEventTimeline* newTimeline);
    AudioEventTimeline* getTimeline() const { return timeline.get(); }

    // The queue holds a reference to each event until it is removed.
    void add(AudioEvent* event);
    void remove(AudioEvent* event);
    // Re-sorts after a time changed and starts the next scan from the front.
    void invalidateEventOrder();
    int getNumEvents() const;

    // The next enabled event not yet triggered at this time stamp, and its
    // offset in samples from the timeline's current time; null with offset
    // -1 when none is due now or later.
    AudioEvent::Ptr getNextEvent(int* offset);
    // Notes that the event fires at the current time stamp, so that it is
    // not returned again at the same sample.
    void beforeEventTriggered(AudioEvent* event);

    void onBeginAudioBlock() {}
    void onEndAudioBlock() {}

    const juce::CriticalSection& getLock() const { return lock; }

private:
    void sortEvents();

    juce::CriticalSection lock;
    juce::ReferenceCountedObjectPtr<AudioEventTimeline> timeline;
    std::atomic<int> nextIndex { -1 };
    juce::ReferenceCountedArray<AudioEvent> events;
    juce::int64 lastTimeStamp = -1;
    juce::Array<AudioEvent*> triggered;
};
}
