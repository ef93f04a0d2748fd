#include "controllable/audio/AudioEventTimeline.h"

namespace tezControllableAudio
{
AudioEventTimeline::AudioEventTimeline()
    : currentTime(tezControllableAPI::ParameterType::FLOAT->createParameter("currentTime"))
{
    addParameter(currentTime.getParameterDef(), true);
    currentTimeShortcut.updateTarget(currentTime.getParameterDef()->getValue());
}

void AudioEventTimeline::setCurrentTime(const double& newTime)
{
    if (currentTimeShortcut.store(newTime))
    {
        ++timeStamp;
        lastTime = newTime;
        currentTime.getParameter()->informChangeListeners(true, false);
    }
}
}
