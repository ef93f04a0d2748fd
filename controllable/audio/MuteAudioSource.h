/*
 * Silences the block in place while "mute" is true and otherwise leaves it untouched. It pulls no
 * input of its own, so it acts on whatever the buffer already holds.
 */
#pragma once
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
// Clears the block it is handed while "mute" is true.
class MuteAudioSource : public tezControllableLib::BasicControllable, public juce::AudioSource
{
public:
    MuteAudioSource() : mute(tezControllableAPI::ParameterType::BOOL->createParameter("mute"))
    {
        mute.defaultValue = false;
        addParameter(mute.getParameterDef(), false);
    }

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}

    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        // The flag is read raw, without locks, on the audio thread; only the region given by
        // startSample and numSamples is cleared.
        if (tezControllableLib::GenericParameterValue<bool>::loadRaw(mute.rawValue))
            info.clearActiveBufferRegion();
    }

private:
    tezControllableHandle::BoolParamDefHandle mute;
};
}
