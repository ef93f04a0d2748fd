// What the audio and analysis threads pay per parameter change and per block.
#include "controllable/api/ParameterType.h"
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/audio/StreamingFileAudioSource.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/lib/FloatShortcutValue.h"
#include "controllable/lib/ForwardToFirstStrategy.h"
#include "controllable/lib/ParameterTypeImpl.h"
#include "support/TestAudioFiles.h"

#include <benchmark/benchmark.h>

using namespace tezControllableAPI;

namespace
{
struct NullListener : ParameterChangeListener
{
    void changeListenerCallback(Parameter::Ptr) override {}
};

// A set through the value interface: convert, clamp, store, inform nobody.
void BM_SetFloatWithoutListeners(benchmark::State& state)
{
    ParameterDef::Ptr parameter(ParameterType::FLOAT->createParameter("gain"));
    parameter->getMinValue()->setFloat(0.0);
    parameter->getMaxValue()->setFloat(1.0);
    double x = 0.0;
    for (auto _ : state)
    {
        x = x > 0.9 ? 0.0 : x + 0.001;
        benchmark::DoNotOptimize(parameter->getValue()->setFloat(x));
    }
}
BENCHMARK(BM_SetFloatWithoutListeners);

// The same for text: the stored string is swapped under its value's mutex.
void BM_SetStringWithoutListeners(benchmark::State& state)
{
    ParameterDef::Ptr parameter(ParameterType::STRING->createParameter("name"));
    const juce::String texts[2] = { "first/path/to/a/file.wav", "second/path/to/a/file.wav" };
    int index = 0;
    for (auto _ : state)
    {
        index ^= 1;
        benchmark::DoNotOptimize(parameter->getValue()->setString(texts[index]));
    }
}
BENCHMARK(BM_SetStringWithoutListeners);

// What a change off the message thread adds: one FIFO slot claimed and
// written without a lock (and read back by the timer).
void BM_FifoPushAndPop(benchmark::State& state)
{
    tezControllableLib::LockFreeParameterFifo fifo;
    ParameterDef::Ptr parameter(ParameterType::FLOAT->createParameter("level"));
    Parameter* popped = nullptr;
    for (auto _ : state)
    {
        fifo.push(parameter.get());
        fifo.pop(popped);
        benchmark::DoNotOptimize(popped);
    }
}
BENCHMARK(BM_FifoPushAndPop);

// The audio thread's path: shortcut write and read of a parameter nobody
// listens to (a listener adds a FIFO slot, measured above).
void BM_ShortcutSetAndGet(benchmark::State& state)
{
    ParameterDef::Ptr parameter(ParameterType::FLOAT->createParameter("gain"));
    tezControllableLib::FloatShortcutValue shortcut(parameter->getValue());
    double x = 0.0;
    for (auto _ : state)
    {
        x += 1.0;
        shortcut.set(x);
        benchmark::DoNotOptimize(shortcut.get());
    }
}
BENCHMARK(BM_ShortcutSetAndGet);

// Streams a 60 s stereo WAV through a file chain in blocks of 512, as the
// analysis does; reports audio seconds per wall second.
void BM_StreamWavThroughChain(benchmark::State& state)
{
    const double rate = 44100.0;
    const juce::int64 numFrames = (juce::int64)(60 * rate);
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("bench.wav");
    TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(2, numFrames, rate, 440.0, 0.5f), rate, 16);

    for (auto _ : state)
    {
        tezControllableAudio::AudioSourceChain::Ptr chain(
            new tezControllableAudio::AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr));
        tezControllableAudio::StreamingFileAudioSource::Ptr source(
            new tezControllableAudio::StreamingFileAudioSource());
        chain->setRootSource(source.get());
        source->getFileName()->getValue()->setString(file.getFullPathName());
        chain->prepareToPlay(512, rate);
        juce::AudioBuffer<float> buffer(2, 512);
        for (juce::int64 start = 0; start < numFrames; start += 512)
        {
            juce::AudioSourceChannelInfo info(&buffer, 0, 512);
            chain->getNextAudioBlock(info);
        }
        benchmark::DoNotOptimize(buffer.getSample(0, 0));
        chain->releaseResources();
        // No message loop runs here, so position changes pile up in the queue.
        state.PauseTiming();
        ParameterType::INT->clearAsyncInformQueue();
        state.ResumeTiming();
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(60.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamWavThroughChain)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
