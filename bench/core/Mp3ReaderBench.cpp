// The MP3 readers on a 4-minute 192 kb/s stereo song made with lame, in the same run: JUCE's
// reader (which plays the encoder's delay and padding) against the libmpg123 reader the
// program uses, decoding alone and decoding with the whole analysis.
#include "bench/core/JuceMp3Reference.h"
#include "core/AnalysisCore.h"
#include "core/io/formats/Mpg123AudioFormat.h"
#include "bench/support/BenchSong.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kBlockSize = 512; // the program's block size

// Argument 0: JUCE's reader; 1: libmpg123.
std::unique_ptr<juce::AudioFormatReader> openReader(int which)
{
    std::unique_ptr<juce::AudioFormat> format(which == 0 ? JuceMp3Reference::createFormat() : new Mpg123AudioFormat());
    return std::unique_ptr<juce::AudioFormatReader>(
        format->createReaderFor(new juce::FileInputStream(BenchSong::mp3File()), true));
}

// Reads the whole file in the program's blocks, handing each to `sink`.
template <typename Sink>
juce::int64 readInBlocks(juce::AudioFormatReader& reader, Sink&& sink)
{
    juce::AudioBuffer<float> block((int) reader.numChannels, kBlockSize);
    juce::int64 position = 0;
    for (; position < reader.lengthInSamples; position += kBlockSize)
    {
        const int count = (int) std::min<juce::int64>(kBlockSize, reader.lengthInSamples - position);
        reader.read(&block, 0, count, position, true, true);
        sink(block, count);
    }
    return position;
}

void report(benchmark::State& state, const juce::AudioFormatReader& reader)
{
    const double seconds = (double) reader.lengthInSamples / reader.sampleRate;
    state.counters["length_samples"] = (double) reader.lengthInSamples;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 0 ? "JUCE reader" : "libmpg123 reader");
}

void BM_DecodeMp3(benchmark::State& state)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    for (auto _ : state)
    {
        reader = openReader((int) state.range(0));
        float sum = 0.0f;
        readInBlocks(*reader, [&](const juce::AudioBuffer<float>& block, int) { sum += block.getSample(0, 0); });
        benchmark::DoNotOptimize(sum);
    }
    report(state, *reader);
}

void BM_AnalyseMp3(benchmark::State& state)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    for (auto _ : state)
    {
        reader = openReader((int) state.range(0));
        AnalysisCore core;
        core.prepare(reader->sampleRate, (int) reader->numChannels);
        readInBlocks(*reader, [&](const juce::AudioBuffer<float>& block, int count) {
            core.process(block.getArrayOfReadPointers(), count);
        });
        core.finish();
        benchmark::DoNotOptimize(core.result().chords.size());
    }
    report(state, *reader);
}
}

BENCHMARK(BM_DecodeMp3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalyseMp3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
