#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/FloatShortcutValue.h"

namespace tezControllableAudio
{
class AudioEventQueue;

// The current time of a stream, advanced by the thread that pulls the chain
// (not locked). Exposed as the transient float parameter "currentTime";
// every change of it raises the time stamp, and a step back in time (a seek
// or a loop) re-sorts the queue so that passed events become due again.
class AudioEventTimeline : public tezControllableLib::BasicControllable,
                           public tezControllableAPI::ParameterChangeListener
{
public:
    AudioEventTimeline();
    ~AudioEventTimeline() override;

    virtual double getCurrentTime() const { return currentTimeShortcut.get(); }
    // Stores the time and, when it changed, informs the listeners of "currentTime".
    virtual void setCurrentTime(const double& newTime);
    virtual tezControllableAPI::Parameter* getCurrentTimeParameter() { return currentTime.getParameter(); }
    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override;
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
