#pragma once
#include "controllable/audio/AudioEvent.h"
#include "controllable/audio/AudioEventQueue.h"

namespace tezControllableAudio
{
// An event that can be switched off and that notes in its queue when it
// fires, so that it fires only once at a sample. Subclasses act in onTriggered().
class AbstractAudioEvent : public AudioEvent
{
public:
    explicit AbstractAudioEvent(int eventPriority = NORMAL_PRIORITY) : AudioEvent(eventPriority) {}

    bool isEnabled() override { return enabled.load(); }
    void setEnabled(bool shouldBeEnabled) { enabled = shouldBeEnabled; }

    void trigger() override
    {
        if (auto* eventQueue = getQueue())
            eventQueue->beforeEventTriggered(this);
        onTriggered();
    }

protected:
    std::atomic<bool> enabled { true };
};
}
