#pragma once
#include "controllable/lib/BasicControllable.h"

namespace tezControllableAudio
{
class AudioEventQueue;
class AudioEventTimeline;

// Something that must happen at an exact sample inside an audio block. Its
// time is in the units of its queue's timeline; at equal times a higher
// priority comes first.
class AudioEvent : public tezControllableLib::BasicControllable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioEvent>;

    // At equal times a higher priority fires first.
    enum Priority
    {
        LOW_PRIORITY = -1,
        NORMAL_PRIORITY = 0,
        HIGH_PRIORITY = 1
    };

    explicit AudioEvent(int eventPriority) : priority(eventPriority) {}

    virtual bool isEnabled() = 0;
    virtual void trigger() = 0;
    virtual void onTriggered() = 0;

    int getPriority() const { return priority; }
    double getTime() const { return time; }
    // Stores the time; an event in a queue re-sorts it (under the queue's lock).
    void setTime(const double& newTime);
    void setQueue(AudioEventQueue* newQueue) { queue = newQueue; }
    AudioEventQueue* getQueue() const { return queue; }
    AudioEventTimeline* getTimeline() const;

protected:
    int priority;
    AudioEventQueue* queue = nullptr;
    double time = 0.0;
};
}
