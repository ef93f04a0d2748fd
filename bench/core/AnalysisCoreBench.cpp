// The analysis core on a 4-minute 44.1 kHz stereo song: from the MP3 through the file
// decoder (what lumo-analyze does), and from samples in memory at several block sizes
// (what a caller with its own samples does; the core re-blocks them for the engines).
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"
#include "bench/support/BenchSong.h"

#include <benchmark/benchmark.h>

namespace
{
using BenchSong::kSampleRate;
using BenchSong::reportRealTime;

void BM_CoreFromFile(benchmark::State& state)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        AudioFileDecoder decoder;
        decoder.open(BenchSong::mp3File().getFullPathName().toStdString());
        AnalysisCore core;
        decoder.analyse(core);
        benchmark::DoNotOptimize(core.result().chords.size());
        seconds = core.result().durationSeconds;
    }
    reportRealTime(state, seconds);
}

// Argument: the caller's block size.
void BM_CoreFromMemory(benchmark::State& state)
{
    static const auto audio = BenchSong::render();
    const int blockSize = (int) state.range(0);
    for (auto _ : state)
    {
        AnalysisCore core;
        core.prepare(kSampleRate, audio.getNumChannels());
        const float* pointers[2];
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                pointers[ch] = audio.getReadPointer(ch, start);
            core.process(pointers, juce::jmin(blockSize, audio.getNumSamples() - start));
        }
        core.finish();
        benchmark::DoNotOptimize(core.result().chords.size());
    }
    reportRealTime(state, audio.getNumSamples() / kSampleRate);
}
}

BENCHMARK(BM_CoreFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CoreFromMemory)->Arg(512)->Arg(4096)->Arg(441)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
