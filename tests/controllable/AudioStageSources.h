#pragma once
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/lib/ForwardToFirstStrategy.h"
#include <functional>
#include <juce_audio_basics/juce_audio_basics.h>

// Sources and helpers for the audio stage tests: signals whose every sample
// is known, so outputs can be checked sample by sample.
namespace AudioStageTest
{
using Generator = std::function<float(int channel, juce::int64 position)>;

// A positionable source whose sample at (channel, position) comes from a
// generator; silence outside 0..length.
class GeneratorSource : public juce::PositionableAudioSource
{
public:
    GeneratorSource(Generator signal, juce::int64 numSamples) : generator(std::move(signal)), length(numSamples) {}

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
            for (int k = 0; k < info.numSamples; ++k)
            {
                const juce::int64 at = position + k;
                info.buffer->setSample(channel, info.startSample + k,
                                       at >= 0 && at < length ? generator(channel, at) : 0.0f);
            }
        position += info.numSamples;
        ++numBlocks;
    }
    void setNextReadPosition(juce::int64 newPosition) override { position = newPosition; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return length; }
    bool isLooping() const override { return false; }

    int numBlocks = 0;

private:
    Generator generator;
    juce::int64 length;
    juce::int64 position = 0;
};

// Sample value = position + 1 + 0.5 * channel, so every sample is distinct and non-zero.
inline float indexSignal(int channel, juce::int64 position)
{
    return (float) position + 1.0f + 0.5f * (float) channel;
}

inline tezControllableAudio::AudioSourceChain::Ptr makeChain(
    juce::PositionableAudioSource* root, tezControllableAudio::AudioEventTimeline* timeline = nullptr)
{
    tezControllableAudio::AudioSourceChain::Ptr chain(
        new tezControllableAudio::AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), timeline));
    chain->setRootSource(root, true);
    return chain;
}

// Pulls numSamples from a source in blocks of blockSize into one buffer.
inline juce::AudioBuffer<float> pullInBlocks(juce::AudioSource& source, int numChannels, int numSamples, int blockSize)
{
    juce::AudioBuffer<float> out(numChannels, numSamples);
    out.clear();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::AudioSourceChannelInfo info(&out, start, juce::jmin(blockSize, numSamples - start));
        source.getNextAudioBlock(info);
    }
    return out;
}
}
