/*
 * Keeps a queue's events sorted and finds the next one that is due; AudioEvent's timeline lookup
 * and re-timing are defined here too. Adding, removing, re-timing and scanning all take the
 * queue's lock, and each sort sends the next scan back to the front. The triggered list is cleared
 * whenever the timeline's time stamp changes. It stops an event that fired at a sample from being
 * returned again until time moves.
 */
#include "controllable/audio/AudioEventQueue.h"
#include "controllable/audio/AudioEventComparator.h"
#include "controllable/audio/SampleEventTimeline.h"

namespace tezControllableAudio
{
AudioEventTimeline* AudioEvent::getTimeline() const
{
    return queue != nullptr ? queue->getTimeline() : nullptr;
}

void AudioEvent::setTime(const double& newTime)
{
    time = newTime;
    // Re-sorting keeps the scan order right for the new time.
    if (queue != nullptr)
        queue->invalidateEventOrder();
}

AudioEventQueue::AudioEventQueue(AudioEventTimeline* eventTimeline)
{
    setTimeline(eventTimeline != nullptr ? eventTimeline : new SampleEventTimeline());
}

AudioEventQueue::~AudioEventQueue()
{
    if (timeline != nullptr)
        timeline->setEventQueue(nullptr);
}

void AudioEventQueue::setTimeline(AudioEventTimeline* newTimeline)
{
    // The old timeline loses its back pointer, so it no longer asks this queue to re-sort.
    if (timeline != nullptr)
        timeline->setEventQueue(nullptr);
    timeline = newTimeline;
    if (timeline != nullptr)
        timeline->setEventQueue(this);
}

void AudioEventQueue::sortEvents()
{
    AudioEventComparator comparator;
    events.sort(comparator);
    // -1 makes the next scan start at index 0.
    nextIndex.store(-1);
}

void AudioEventQueue::add(AudioEvent* event)
{
    if (event == nullptr)
        return;
    const juce::ScopedLock scopedLock(lock);
    event->setQueue(this);
    events.add(event);
    // Room for every event, so that the audio thread's bookkeeping never allocates.
    triggered.ensureStorageAllocated(events.size());
    sortEvents();
}

void AudioEventQueue::remove(AudioEvent* event)
{
    const juce::ScopedLock scopedLock(lock);
    // Held so the event survives leaving the counted array while its queue pointer is cleared.
    AudioEvent::Ptr keepAlive(event);
    events.removeObject(event);
    triggered.removeAllInstancesOf(event);
    // The same event may be added twice; it loses its queue only when no entry of it is left.
    if (event != nullptr && ! events.contains(event))
        event->setQueue(nullptr);
    sortEvents();
}

void AudioEventQueue::invalidateEventOrder()
{
    const juce::ScopedLock scopedLock(lock);
    sortEvents();
}

int AudioEventQueue::getNumEvents() const
{
    const juce::ScopedLock scopedLock(lock);
    return events.size();
}

AudioEvent::Ptr AudioEventQueue::getNextEvent(int* offset)
{
    const juce::ScopedLock scopedLock(lock);
    *offset = -1;
    const int numEvents = events.size();
    if (numEvents == 0 || timeline == nullptr)
        return nullptr;
    // A new stamp means time has moved, so earlier firings no longer block an event.
    if (timeline->getTimeStamp() != lastTimeStamp)
        triggered.clearQuick();

    // From where the last scan stopped to the end, then once more from the front.
    const int start = juce::jmax(nextIndex.load(), 0);
    // Example: with 4 events and a start of 2, indexes 2, 3 and then 0 are tried. The wrap
    // revisits index 0 only.
    for (int step = start; step <= numEvents; ++step)
    {
        const int index = step == numEvents ? 0 : step;
        auto* event = events.getObjectPointerUnchecked(index);
        const double eventTime = event->getTime();
        if (! timeline->isNowOrLater(eventTime))
            continue;
        const int samplesUntil = timeline->getSamplesUntil(eventTime);
        // Only an event due at this very sample is skipped once it has fired; one due later is
        // returned anyway.
        if (samplesUntil == 0 && triggered.contains(event))
            continue;
        if (! event->isEnabled())
            continue;
        nextIndex.store(index);
        *offset = samplesUntil;
        return event;
    }
    return nullptr;
}

void AudioEventQueue::beforeEventTriggered(AudioEvent* event)
{
    const juce::ScopedLock scopedLock(lock);
    const juce::int64 timeStamp = timeline != nullptr ? timeline->getTimeStamp() : 0;
    // Also reached from trigger on the chain's thread, so the list is reset here when a seek
    // changed the stamp since the last scan.
    if (timeStamp != lastTimeStamp)
        triggered.clearQuick();
    lastTimeStamp = timeStamp;
    triggered.add(event);
}
}
