/*
 * Wraps the chained input in a JUCE ResamplingAudioSource whose ratio is read from the
 * "resamplingRatio" parameter at every block. onInputChanged builds and prepares a new resampling
 * source outside the lock, then swaps it in under resamplerLock. getNextAudioBlock holds the same
 * lock for the whole block, so a block never runs on a source that is being replaced.
 */
#include "controllable/audio/Resampler.h"
#include "controllable/api/ParameterType.h"
#include "controllable/lib/LogarithmicValueModifier.h"

namespace tezControllableAudio
{
Resampler::Resampler()
    : resamplingRatio(tezControllableAPI::ParameterType::FLOAT->createParameter("resamplingRatio")),
      resamplingLinear(tezControllableAPI::ParameterType::FLOAT->createParameter("resamplingLinear"))
{
    resamplingRatio.defaultValue = 1.0;
    resamplingRatio.minValue = 0.03125;
    resamplingRatio.maxValue = 32.0;
    for (double choice : { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0, 1.5, 2.0, 3.0, 4.0 })
        resamplingRatio.choices.addChoiceValue(choice);
    addParameter(resamplingRatio.getParameterDef(), false);

    // The linear parameter starts with the ratio's default, value and range, so both cover the
    // same 1/32 .. 32 span before its modifier is set.
    resamplingLinear.defaultValue = resamplingRatio.defaultValue;
    resamplingLinear.value = resamplingRatio.value;
    resamplingLinear.minValue = resamplingRatio.minValue;
    resamplingLinear.maxValue = resamplingRatio.maxValue;
    resamplingLinear.getParameterDef()->setModifier(new tezControllableLib::LogarithmicValueModifier(32.0, 1.0, 1.0));
    addParameter(resamplingLinear.getParameterDef(), true);
}

Resampler::~Resampler()
{
    const juce::ScopedLock scopedLock(resamplerLock);
    resamplingSource.reset();
}

void Resampler::onInputChanged(AudioSourceChain*, AudioSourceProvider*, AudioSourceProvider* newInput)
{
    // A replacement keeps the current ratio; with no source yet it starts at 1, unchanged speed.
    const double ratio = resamplingSource != nullptr ? resamplingSource->getResamplingRatio() : 1.0;
    std::unique_ptr<juce::ResamplingAudioSource> old;
    // The same input again leaves the current source in place.
    if (newInput != nullptr && newInput->getAudioSource() != currentInput)
    {
        // The new source does not take ownership of the input and resamples two channels.
        auto created = std::make_unique<juce::ResamplingAudioSource>(newInput->getAudioSource(), false, 2);
        created->setResamplingRatio(ratio);
        // Prepared before the swap so the block callback never sees an unprepared source.
        created->prepareToPlay(8192, 44100.0);
        currentInput = newInput->getAudioSource();
        const juce::ScopedLock scopedLock(resamplerLock);
        old = std::move(resamplingSource);
        resamplingSource = std::move(created);
    }
    else if (newInput == nullptr)
    {
        currentInput = nullptr;
        const juce::ScopedLock scopedLock(resamplerLock);
        old = std::move(resamplingSource);
    }
    // The replaced source is deleted here, outside the lock.
}

void Resampler::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    if (resamplingSource != nullptr)
        resamplingSource->prepareToPlay(samplesPerBlockExpected, sampleRate);
}

void Resampler::releaseResources()
{
    if (resamplingSource != nullptr)
        resamplingSource->releaseResources();
}

void Resampler::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock scopedLock(resamplerLock);
    if (resamplingSource == nullptr)
    {
        info.clearActiveBufferRegion();
        return;
    }
    // Reading the ratio at every block makes a parameter change take effect from the next block
    // on, with no notification needed.
    resamplingSource->setResamplingRatio(
        tezControllableLib::GenericParameterValue<double>::loadRaw(resamplingRatio.rawValue));
    resamplingSource->getNextAudioBlock(info);
}
}
