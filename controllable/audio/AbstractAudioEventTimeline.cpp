/*
 * Moves a sample-counting timeline. Each move raises the time stamp, which clears the queue's
 * record of fired events.
 */
#include "controllable/audio/AbstractAudioEventTimeline.h"
#include "controllable/audio/AudioEventQueue.h"

namespace tezControllableAudio
{
void AbstractAudioEventTimeline::setCurrentTime(const double& newTime)
{
    samplePosition = time2Samples(newTime);
    // A jump may go backwards, so the queue re-sorts and restarts its scan; plain increments skip
    // this.
    if (eventQueue != nullptr)
        eventQueue->invalidateEventOrder();
    ++timeStamp;
    AudioEventTimeline::setCurrentTime(samples2Time(samplePosition));
}

void AbstractAudioEventTimeline::incrementCurrentTime(const int& numSamples)
{
    samplePosition += numSamples;
    ++timeStamp;
    AudioEventTimeline::setCurrentTime(samples2Time(samplePosition));
}
}
