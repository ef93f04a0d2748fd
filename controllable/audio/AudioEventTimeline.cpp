/*
 * Keeps a timeline's current time in the float parameter currentTime, read and written through a
 * shortcut. The timeline listens to that parameter, so every change raises the time stamp, whether
 * it comes from this class or from outside.
 */
#include "controllable/audio/AudioEventTimeline.h"
#include "controllable/audio/AudioEventQueue.h"

namespace tezControllableAudio
{
AudioEventTimeline::AudioEventTimeline()
    : currentTime(tezControllableAPI::ParameterType::FLOAT->createParameter("currentTime"))
{
    addParameter(currentTime.getParameterDef(), true);
    currentTimeShortcut.updateTarget(currentTime.getParameterDef()->getValue());
    // Synchronous, so that a time written from outside (a seek) is seen at once.
    currentTime.getParameter()->addChangeListener(this, true);
}

AudioEventTimeline::~AudioEventTimeline()
{
    currentTime.getParameter()->removeChangeListener(this, true);
}

void AudioEventTimeline::setCurrentTime(const double& newTime)
{
    // Listeners hear of the change only when store reports true.
    if (currentTimeShortcut.store(newTime))
        currentTime.getParameter()->informChangeListeners(true, false);
}

void AudioEventTimeline::changeListenerCallback(tezControllableAPI::Parameter::Ptr changed)
{
    if (changed.get() != currentTime.getParameter())
        return;
    ++timeStamp;
    const double now = getCurrentTime();
    // Only a step back re-sorts. For example, a loop from 10.0 back to 2.0 makes passed events due
    // again; moving forward keeps the order.
    if (now < lastTime && eventQueue != nullptr)
        eventQueue->invalidateEventOrder();
    lastTime = now;
}
}
