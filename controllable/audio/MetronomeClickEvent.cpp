/*
 * Schedules metronome clicks on the chain's event timeline. Each firing sets the trigger through
 * its bound value, then asks the timing provider where the event should move next.
 */
#include "controllable/audio/MetronomeClickEvent.h"

namespace tezControllableAudio
{
MetronomeClickEvent::MetronomeClickEvent(MetronomeTimingProvider* provider, tezControllableAPI::Parameter::Ptr trigger)
    : AbstractAudioEvent(NORMAL_PRIORITY), timingProvider(provider)
{
    if (trigger != nullptr)
        clickTrigger.updateTarget(trigger->getValue());
}

void MetronomeClickEvent::onTriggered()
{
    clickTrigger.set(true);
    updateNextClickTime();
}

void MetronomeClickEvent::updateNextClickTime()
{
    if (timingProvider == nullptr)
        return;
    const double next = timingProvider->getNextClickTime(getTime());
    // When the provider returns the present time, the event is not moved.
    if (next != getTime())
        setTime(next);
}
}
