#pragma once
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/FloatShortcutValue.h"

namespace tezControllableAudio
{
class AudioEventQueue;

// The current time of a stream, advanced by the thread that pulls the chain
// (not locked). Exposed as the transient float parameter "currentTime".
class AudioEventTimeline : public tezControllableLib::BasicControllable
{
public:
    AudioEventTimeline();

    virtual double getCurrentTime() const { return currentTimeShortcut.get(); }
    // Stores the time and, when it changed, informs the listeners of "currentTime".
    virtual void setCurrentTime(const double& newTime);
    virtual tezControllableAPI::Parameter* getCurrentTimeParameter() { return currentTime.getParameter(); }
    virtual juce::int64 getTimeStamp() const { return timeStamp; }
    virtual double getResolution() const = 0;
    virtual int getSamplesUntil(const double& eventTime) const = 0;
    virtual void incrementCurrentTime(const int& numSamples) = 0;
    virtual bool isNowOrLater(const double& eventTime) const = 0;

    void setEventQueue(AudioEventQueue* queue) { eventQueue = queue; }
    AudioEventQueue* getEventQueue() const { return eventQueue; }

protected:
    tezControllableHandle::FloatParamDefHandle currentTime;
    tezControllableLib::FloatShortcutValue currentTimeShortcut;
    juce::int64 timeStamp = 0;
    double lastTime = 0.0;
    AudioEventQueue* eventQueue = nullptr;
};
}
