/*
 * Applies a linear gain, with a ramp and an optional clipping flag, to each block in place. The
 * constructor registers "gain" and a decibel view of it that writes back into it. Each block reads
 * the raw parameter values, ramps toward a changed target or applies it directly, and then checks
 * the peak when detection is on. onEndCrossfadeOut makes the next block jump straight to the
 * target.
 */
#include "controllable/audio/GainAudioSource.h"
#include "controllable/api/ParameterType.h"
#include "controllable/audio/RawValueAccess.h"
#include "controllable/audio/GainDbValueConverter.h"
#include "controllable/lib/LogarithmicValueModifier.h"

namespace tezControllableAudio
{
GainAudioSource::GainAudioSource()
    : gain(tezControllableAPI::ParameterType::FLOAT->createParameter("gain")),
      gainRamp(tezControllableAPI::ParameterType::INT->createParameter("gainRamp")),
      detectClippingSwitch(tezControllableAPI::ParameterType::BOOL->createParameter("detectClipping")),
      clipping(tezControllableAPI::ParameterType::BOOL->createParameter("clipping")),
      clipReleaseSamples(tezControllableAPI::ParameterType::INT->createParameter("clipReleaseSamples"))
{
    // Linear gain, where 1.0 is unity.
    gain.defaultValue = 1.0;
    gain.minValue = 0.0;
    gain.maxValue = 2.0;
    addParameter(gain.getParameterDef(), false);

    // The view's range writes through the decibel modifier into the range of
    // "gain", which thus becomes 0.0001 .. 1.99526.
    gainDb = dynamic_cast<tezControllableAPI::ParameterDef*>(
        gain.getParameter()->createView("gainDb", tezControllableAPI::ParameterType::FLOAT));
    if (gainDb != nullptr)
    {
        gainDb->setModifier(new tezControllableLib::LogarithmicValueModifier(10.0, 20.0, 1.0));
        gainDb->setConverter(new GainDbValueConverter());
        gainDb->getMinValue()->setFloat(-80.0);
        gainDb->getMaxValue()->setFloat(6.0);
        addParameter(gainDb.get(), true);
    }

    gainRamp.defaultValue = 50;
    gainRamp.minValue = 0;
    gainRamp.maxValue = 7000;
    addParameter(gainRamp.getParameterDef(), true);

    detectClippingSwitch.defaultValue = false;
    addParameter(detectClippingSwitch.getParameterDef(), true);
    clipping.defaultValue = false;
    addParameter(clipping.getParameterDef(), true);

    // Number of samples the clipping flag stays set after it trips.
    clipReleaseSamples.defaultValue = 44100;
    clipReleaseSamples.minValue = 0;
    clipReleaseSamples.maxValue = 2646000;
    addParameter(clipReleaseSamples.getParameterDef(), true);
}

// The reset flag is consumed by the next getNextAudioBlock, which then applies the target without
// a ramp.
void GainAudioSource::onEndCrossfadeOut()
{
    rampLength = 0;
    rampReset = true;
}

void GainAudioSource::applyConstantGain(juce::AudioBuffer<float>& buffer, int start, int numSamples, double gainToApply)
{
    // applyGain skips a buffer marked clear and clears instead of multiplying by 0.
    if (numSamples > 0 && buffer.getNumChannels() > 0 && (float) gainToApply != 1.0f)
        buffer.applyGain(start, numSamples, (float) gainToApply);
}

void GainAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr)
        return;
    auto& buffer = *info.buffer;
    const int start = info.startSample;
    const int numSamples = info.numSamples;

    // Parameters are read from their raw values without locking, as elsewhere in the block path.
    const double target = readRaw(gain.rawValue);
    // The ramp length is taken only when the target changes.
    if (target != targetGain)
    {
        rampLength = readRaw(gainRamp.rawValue);
        targetGain = target;
    }

    if (rampReset)
    {
        rampLength = 0;
        rampReset = false;
        applyConstantGain(buffer, start, numSamples, target);
    }
    else if (rampLength <= 0)
    {
        applyConstantGain(buffer, start, numSamples, target);
    }
    else
    {
        // The ramp is not counted down: each block covers the fraction
        // numSamples / rampLength of the distance still left.
        const int rampSamples = juce::jmin(numSamples, rampLength);
        const double end = numSamples < rampLength
                               ? currentGain + ((double) rampSamples / rampLength) * (target - currentGain)
                               : target;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp(channel, start, rampSamples, (float) currentGain, (float) end);
        currentGain = end;
        // The part of the block after the ramp keeps the end gain. Example: currentGain 1.0,
        // target 0.0 and rampLength 50 give 0.8 after a block of 10 and 0.64 after the next.
        applyConstantGain(buffer, start + rampSamples, numSamples - rampSamples, end);
    }

    // Detection works on the output after gain has been applied.
    if (readRaw(detectClippingSwitch.rawValue))
        detectClipping(info);
}

void GainAudioSource::detectClipping(const juce::AudioSourceChannelInfo& info)
{
    // The peak is taken across all channels of the block's range.
    const float peak = info.buffer->getMagnitude(info.startSample, info.numSamples);
    auto* clippingParameter = clipping.getParameter();
    // The flag trips only while it is clear, so peaks during the release count do not restart it.
    // The tripping block does not count down.
    if (peak > 1.0f && ! readRaw(clipping.rawValue))
    {
        writeRaw(clipping.rawValue, true);
        clipReleaseCounter = readRaw(clipReleaseSamples.rawValue);
        clippingParameter->informChangeListeners(true, false);
        return;
    }
    if (clipReleaseCounter >= 1)
    {
        const int before = clipReleaseCounter;
        clipReleaseCounter -= info.numSamples;
        // Example: a count of 44100 with blocks of 512 leaves 68 after 86 blocks, and the 87th
        // block clears the flag.
        if (info.numSamples >= before)
        {
            writeRaw(clipping.rawValue, false);
            clipReleaseCounter = 0;
            clippingParameter->informChangeListeners(true, false);
        }
    }
}
}
