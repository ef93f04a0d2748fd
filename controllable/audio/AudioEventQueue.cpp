#include "controllable/audio/AudioEventQueue.h"
#include "controllable/audio/SampleEventTimeline.h"

namespace tezControllableAudio
{
AudioEventTimeline* AudioEvent::getTimeline() const
{
    return queue != nullptr ? queue->getTimeline() : nullptr;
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
    if (timeline != nullptr)
        timeline->setEventQueue(nullptr);
    timeline = newTimeline;
    if (timeline != nullptr)
        timeline->setEventQueue(this);
}

AudioEvent::Ptr AudioEventQueue::getNextEvent(int* offset)
{
    const juce::ScopedLock scopedLock(lock);
    *offset = -1;
    return nullptr;
}
}
