#pragma once
#include "controllable/audio/AudioEvent.h"
#include "controllable/audio/AudioEventTimeline.h"

namespace tezControllableAudio
{
// The events of one chain, and the timeline that tells the stream's time.
// Scheduling events is not part of this library yet: the queue stays empty
// and the chain only counts samples on the timeline.
class AudioEventQueue : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioEventQueue>;

    // Without a timeline a SampleEventTimeline is made.
    explicit AudioEventQueue(AudioEventTimeline* eventTimeline);
    ~AudioEventQueue() override;

    void setTimeline(AudioEventTimeline* newTimeline);
    AudioEventTimeline* getTimeline() const { return timeline.get(); }

    // The next event due in the current block and its offset in samples from
    // the block's current start; null with offset -1 when none is due.
    AudioEvent::Ptr getNextEvent(int* offset);

    void onBeginAudioBlock() {}
    void onEndAudioBlock() {}

private:
    juce::CriticalSection lock;
    juce::ReferenceCountedObjectPtr<AudioEventTimeline> timeline;
};
}
