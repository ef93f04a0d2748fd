/*
 * Mixes a short click into its chained input while the trigger parameter is set. The click event,
 * queued on the chain, switches the trigger on. The block callback then plays the click buffer
 * across as many blocks as it needs and switches the trigger off itself. clickPosition carries a
 * partly played click into the next block.
 */
#include "controllable/audio/MetronomeAudioSource.h"
#include "controllable/api/ParameterType.h"
#include "controllable/audio/AudioSourceChain.h"

namespace tezControllableAudio
{
MetronomeAudioSource::MetronomeAudioSource(MetronomeTimingProvider* provider)
    : clickTrigger(tezControllableAPI::ParameterType::BOOL->createParameter("metronomeClickTrigger")),
      clickGain(tezControllableAPI::ParameterType::FLOAT->createParameter("metronomeClickGain"))
{
    clickEvent = new MetronomeClickEvent(provider, clickTrigger.getParameter());
    for (int k = 0; k < clickLength; ++k)
        clickBuffer.setSample(0, k, (k / 10) % 2 == 0 ? -1.0f : 1.0f);
    clickGain.defaultValue = 0.5;
    addParameter(clickGain.getParameterDef(), false);
    addParameter(clickTrigger.getParameterDef(), true);
}

void MetronomeAudioSource::onInputChanged(AudioSourceChain* changedChain, AudioSourceProvider*, AudioSourceProvider*)
{
    // Without a chain or a queue the event is not scheduled and no click fires.
    if (changedChain != nullptr && changedChain->getEventQueue() != nullptr)
        changedChain->getEventQueue()->add(clickEvent.get());
}

void MetronomeAudioSource::prepareToPlay(int, double)
{
    clickEvent->updateNextClickTime();
}

void MetronomeAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // The input is rendered first, so the click is added on top of it instead of replacing it.
    if (auto* chainedInput = getChainedInput())
        if (auto* inputSource = chainedInput->getAudioSource())
            inputSource->getNextAudioBlock(info);
    if (info.buffer == nullptr || ! tezControllableLib::GenericParameterValue<bool>::loadRaw(clickTrigger.rawValue))
        return;
    // Example: with clickPosition at 0 and a 16-sample block, 16 samples play and 24 are left for
    // later blocks; at 32 with a 512-sample block, the last 8 play.
    const int numToPlay = juce::jmin(info.numSamples, clickLength - clickPosition);
    if (numToPlay < 1)
        return;
    const float gain = (float) tezControllableLib::GenericParameterValue<double>::loadRaw(clickGain.rawValue);
    for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
        info.buffer->addFrom(channel, info.startSample, clickBuffer, 0, clickPosition, numToPlay, gain);
    clickPosition += numToPlay;
    if (clickPosition >= clickLength)
    {
        // The trigger is cleared raw, without notification, and the position is reset, so the next
        // event starts a fresh click.
        tezControllableLib::GenericParameterValue<bool>::storeRaw(clickTrigger.rawValue, false);
        clickPosition = 0;
    }
}
}
