/*
 * Wraps a positionable source and forwards the transport's calls to it; only getNextAudioBlock
 * adds work, splitting each block at the loop's end and seeking the input back to the loop's
 * start. The loop lives in two atomics written by setLoopRange and read once per block. An end not
 * above the start means no loop.
 */
#include "app/LoopingAudioSource.h"

LoopingAudioSource::LoopingAudioSource(juce::PositionableAudioSource& inputSource) : input(inputSource) {}

void LoopingAudioSource::setLoopRange(juce::Range<juce::int64> samples)
{
    // End first to zero, so the audio thread never sees a new start with an old end.
    loopEnd.store(0);
    // An empty range or a negative start leaves both at 0, which reads as no loop.
    if (samples.isEmpty() || samples.getStart() < 0)
    {
        loopStart.store(0);
        return;
    }
    // With the end still 0 while the start is stored, the audio thread sees either no loop or the
    // whole new one.
    loopStart.store(samples.getStart());
    loopEnd.store(samples.getEnd());
}

juce::Range<juce::int64> LoopingAudioSource::getLoopRange() const
{
    const auto end = loopEnd.load();
    const auto start = loopStart.load();
    // An end at or below the start gives an empty range.
    return end > start ? juce::Range<juce::int64>(start, end) : juce::Range<juce::int64>();
}

void LoopingAudioSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    input.prepareToPlay(samplesPerBlockExpected, sampleRate);
}

void LoopingAudioSource::releaseResources()
{
    input.releaseResources();
}

void LoopingAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    const auto end = loopEnd.load();
    const auto start = loopStart.load();
    if (end <= start)
    {
        input.getNextAudioBlock(info);
        return;
    }

    int done = 0;
    while (done < info.numSamples)
    {
        const auto position = input.getNextReadPosition();
        // Each pass plays the rest of the block, cut at the loop's end when reading inside it.
        // With a loop [1000, 1500) at position 1400 and 512 samples, 100 play, the input jumps to
        // 1000, and the next pass plays the other 412.
        auto chunk = info.numSamples - done;
        // Only a read from inside the loop wraps: a seek past it plays on.
        const bool inside = position >= start && position < end;
        if (inside && position + chunk > end)
            chunk = (int) (end - position);
        input.getNextAudioBlock(juce::AudioSourceChannelInfo(info.buffer, info.startSample + done, chunk));
        done += chunk;
        // Only a read that began inside the loop and reached its end wraps.
        if (inside && input.getNextReadPosition() >= end)
            input.setNextReadPosition(start);
    }
}

void LoopingAudioSource::setNextReadPosition(juce::int64 newPosition)
{
    input.setNextReadPosition(newPosition);
}

juce::int64 LoopingAudioSource::getNextReadPosition() const
{
    return input.getNextReadPosition();
}

juce::int64 LoopingAudioSource::getTotalLength() const
{
    return input.getTotalLength();
}

bool LoopingAudioSource::isLooping() const
{
    return input.isLooping();
}

void LoopingAudioSource::setLooping(bool shouldLoop)
{
    input.setLooping(shouldLoop);
}
