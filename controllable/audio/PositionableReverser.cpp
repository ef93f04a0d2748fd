/*
 * Plays a chained positionable input forwards or, while the "reverse" flag is on, backwards from
 * its end. The stage keeps its own play position in nextReadPosition and moves the input only when
 * needed. Before every reversed block it seeks the input to the mirrored window, reads it into the
 * scratch buffer and flips it into the output with reverseBlock. positionChanged makes the next
 * forward block seek the input back to the stage's own position. Length and looping go to the
 * input, and without an input every block is silent.
 */
#include "controllable/audio/PositionableReverser.h"
#include "controllable/api/ParameterType.h"

namespace tezControllableAudio
{
namespace
{
// Channels the scratch buffer gets by default; a wider output makes getNextAudioBlock grow it.
constexpr int scratchChannels = 6;
}

PositionableReverser::PositionableReverser()
    : reverse(tezControllableAPI::ParameterType::BOOL->createParameter("reverse"))
{
    reverse.defaultValue = false;
    addParameter(reverse.getParameterDef(), false);
}

juce::PositionableAudioSource* PositionableReverser::getInputPositionable() const
{
    auto* chainedInput = input.get();
    return chainedInput != nullptr ? chainedInput->getPositionableAudioSource() : nullptr;
}

void PositionableReverser::prepareToPlay(int samplesPerBlockExpected, double)
{
    scratch.setSize(scratchChannels, samplesPerBlockExpected, false, false, true);
    // Starting in reverse mode counts as a moved position, so the first forward block after
    // reverse is switched off seeks the input first.
    positionChanged = tezControllableLib::GenericParameterValue<bool>::loadRaw(reverse.rawValue);
}

void PositionableReverser::releaseResources()
{
    // Shrinks the scratch buffer to no samples; prepareToPlay or the next reversed block sizes it
    // again.
    scratch.setSize(1, 0, false, false, false);
}

void PositionableReverser::setNextReadPosition(juce::int64 newPosition)
{
    nextReadPosition = (int) newPosition;
    // The input itself is not moved here; the next block seeks it, forward or mirrored.
    positionChanged = true;
}

juce::int64 PositionableReverser::getTotalLength() const
{
    auto* positionable = getInputPositionable();
    return positionable != nullptr ? positionable->getTotalLength() : 0;
}

bool PositionableReverser::isLooping() const
{
    auto* positionable = getInputPositionable();
    return positionable != nullptr && positionable->isLooping();
}

void PositionableReverser::setLooping(bool shouldLoop)
{
    if (auto* positionable = getInputPositionable())
        positionable->setLooping(shouldLoop);
}

void PositionableReverser::reverseBlock(const juce::AudioSourceChannelInfo& source,
                                        const juce::AudioSourceChannelInfo& destination)
{
    const int numSamples = destination.numSamples;
    const int numChannels = juce::jmin(destination.buffer->getNumChannels(), source.buffer->getNumChannels());
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* from = source.buffer->getReadPointer(channel, source.startSample);
        float* to = destination.buffer->getWritePointer(channel, destination.startSample);
        source.buffer->getWritePointer(channel); // both buffers now hold audio
        for (int k = 0; k < numSamples; ++k)
            to[k] = from[numSamples - 1 - k];
    }
}

void PositionableReverser::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    auto* chainedInput = input.get();
    auto* positionable = getInputPositionable();
    auto* inputSource = chainedInput != nullptr ? chainedInput->getAudioSource() : nullptr;
    if (positionable == nullptr || inputSource == nullptr || info.buffer == nullptr)
    {
        info.clearActiveBufferRegion();
        return;
    }
    const int numSamples = info.numSamples;
    const int position = nextReadPosition;

    if (! tezControllableLib::GenericParameterValue<bool>::loadRaw(reverse.rawValue))
    {
        // Seeking only after a jump or a reversed block lets a forward input run on from where its
        // last block ended.
        if (positionChanged)
            positionable->setNextReadPosition(position);
        inputSource->getNextAudioBlock(info);
        nextReadPosition = position + numSamples;
        positionChanged = false;
        return;
    }

    // Only a block larger than prepared (or a wider output) reallocates.
    if (scratch.getNumChannels() < info.buffer->getNumChannels() || scratch.getNumSamples() < numSamples)
        scratch.setSize(juce::jmax(scratchChannels, info.buffer->getNumChannels()), numSamples, false, false, true);
    // Mirrors the window: with a total length of 1000, position 0 and 100-sample blocks, the input
    // is read from 900 to 999, and output sample 0 becomes input sample 999.
    positionable->setNextReadPosition(positionable->getTotalLength() - position - numSamples);
    juce::AudioSourceChannelInfo scratchInfo(&scratch, 0, numSamples);
    inputSource->getNextAudioBlock(scratchInfo);
    reverseBlock(scratchInfo, info);
    nextReadPosition = position + numSamples;
    // The input now sits past the mirrored window, so a following forward block must seek it.
    positionChanged = true;
}
}
