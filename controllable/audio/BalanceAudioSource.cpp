/*
 * Applies the stereo balance to each block in place. Each block reads "balance", derives a gain
 * per side and passes every attenuated channel to processChannel, which ramps from the gain the
 * previous channel ended on.
 */
#include "controllable/audio/BalanceAudioSource.h"
#include "controllable/api/ParameterType.h"

namespace tezControllableAudio
{
BalanceAudioSource::BalanceAudioSource()
    : balance(tezControllableAPI::ParameterType::FLOAT->createParameter("balance")),
      balanceRamp(tezControllableAPI::ParameterType::INT->createParameter("balanceRamp"))
{
    balance.defaultValue = 0.0;
    balance.minValue = -1.0;
    balance.maxValue = 1.0;
    addParameter(balance.getParameterDef(), false);
    balanceRamp.defaultValue = 50;
    balanceRamp.minValue = 0;
    balanceRamp.maxValue = 1000;
    addParameter(balanceRamp.getParameterDef(), false);
}

void BalanceAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr)
        return;
    // Both parameters are read straight from their raw values, without locking.
    const double b = tezControllableLib::GenericParameterValue<double>::loadRaw(balance.rawValue);
    const double leftGain = b > 0 ? 1.0 - b : 1.0;
    const double rightGain = b < 0 ? 1.0 + b : 1.0;
    const double target = juce::jmin(leftGain, rightGain);
    // The ramp length is taken only when the target gain changes, so a new "balanceRamp" alone
    // takes effect at the next change of "balance".
    if (target != targetGain)
    {
        rampLength = tezControllableLib::GenericParameterValue<int>::loadRaw(balanceRamp.rawValue);
        targetGain = target;
    }
    for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
    {
        // A side at unity is left alone. Example: balance 0.25 gives leftGain 0.75 and rightGain
        // 1.0, so channel 0 and every channel from 2 on get 0.75 and channel 1 is skipped.
        if ((channel == 0 && leftGain == 1.0) || (channel == 1 && rightGain == 1.0))
            continue;
        processChannel(*info.buffer, channel, info.startSample, info.numSamples, target);
    }
}

void BalanceAudioSource::processChannel(juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples,
                                        double target)
{
    // With no ramp the target gain is applied at once and currentGain is left as it was.
    if (rampLength <= 0)
    {
        buffer.applyGain(channel, start, numSamples, (float) target);
        return;
    }
    // Each processed channel goes on from where the previous one ended.
    const int rampSamples = juce::jmin(numSamples, rampLength);
    // Example: currentGain 1.0, target 0.5, rampLength 50 and a block of 20 give end = 1.0 + 0.4 *
    // (0.5 - 1.0) = 0.8.
    const double end =
        numSamples < rampLength ? currentGain + ((double) rampSamples / rampLength) * (target - currentGain) : target;
    buffer.applyGainRamp(channel, start, rampSamples, (float) currentGain, (float) end);
    currentGain = end;
    if (numSamples > rampSamples)
        buffer.applyGain(channel, start + rampSamples, numSamples - rampSamples, (float) end);
}
}
