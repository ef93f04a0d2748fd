// Cost of one 512-sample stereo block through the audio stages, to compare
// with the 11.6 ms such a block lasts at 44.1 kHz.
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/audio/GainAudioSource.h"
#include "controllable/audio/MemoryAudioSource.h"
#include "controllable/audio/MetronomeAudioSource.h"
#include "controllable/audio/Resampler.h"
#include "controllable/lib/ForwardToFirstStrategy.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace tezControllableAudio;

namespace
{
constexpr int blockSize = 512;

juce::AudioBuffer<float>* makeNoise(int numChannels, int numSamples)
{
    auto* buffer = new juce::AudioBuffer<float>(numChannels, numSamples);
    juce::Random random(42);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int k = 0; k < numSamples; ++k)
            buffer->setSample(channel, k, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

AudioSourceChain::Ptr makeMemoryChain()
{
    AudioSourceChain::Ptr chain(new AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr));
    auto* memory = new MemoryAudioSource();
    memory->replaceSampleData(makeNoise(2, 44100), true);
    chain->setRootSource(memory, true);
    return chain;
}

struct EveryNSamples : MetronomeTimingProvider
{
    explicit EveryNSamples(double clickPeriod) : period(clickPeriod) {}
    double getNextClickTime(double time) override { return time + period; }
    double period;
};

void pull(benchmark::State& state, juce::AudioSource& source)
{
    juce::AudioBuffer<float> block(2, blockSize);
    juce::AudioSourceChannelInfo info(block);
    for (auto _ : state)
    {
        source.getNextAudioBlock(info);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
}

// A looping memory source alone: copying and wrapping.
static void BM_MemoryLoop(benchmark::State& state)
{
    auto chain = makeMemoryChain();
    chain->prepareToPlay(blockSize, 44100.0);
    pull(state, *chain);
}
BENCHMARK(BM_MemoryLoop);

// Gain with a new target every block (the ramp path) and clip detection on.
static void BM_GainRampAndClipDetection(benchmark::State& state)
{
    auto chain = makeMemoryChain();
    // This thread becomes the message thread, so that the gain changes reach
    // the decibel view at once instead of queueing for a timer that never runs.
    juce::MessageManager::getInstance();
    auto* stage = new GainAudioSource();
    chain->addSource(stage, true);
    stage->getParameter("detectClipping")->getValue()->setBool(true);
    auto* gain = stage->getParameter("gain")->getValue();
    chain->prepareToPlay(blockSize, 44100.0);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::AudioSourceChannelInfo info(block);
    double target = 0.5;
    for (auto _ : state)
    {
        state.PauseTiming();
        target = target == 0.5 ? 1.5 : 0.5;
        gain->setFloat(target);
        state.ResumeTiming();
        chain->getNextAudioBlock(info);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_GainRampAndClipDetection);

// A metronome clicking every `range(0)` samples: the chain splits the block at each click.
static void BM_MetronomeEventSplitting(benchmark::State& state)
{
    auto chain = makeMemoryChain();
    chain->addSource(new MetronomeAudioSource(new EveryNSamples((double) state.range(0))));
    chain->prepareToPlay(blockSize, 44100.0);
    pull(state, *chain);
}
BENCHMARK(BM_MetronomeEventSplitting)->Arg(22050)->Arg(512)->Arg(64);

// The resampler stage at a non-integer ratio.
static void BM_ResamplerStage(benchmark::State& state)
{
    auto chain = makeMemoryChain();
    auto* stage = new Resampler();
    chain->addSource(stage);
    stage->getParameter("resamplingRatio")->getValue()->setFloat(1.5);
    chain->prepareToPlay(blockSize, 44100.0);
    pull(state, *chain);
}
BENCHMARK(BM_ResamplerStage);

BENCHMARK_MAIN();
