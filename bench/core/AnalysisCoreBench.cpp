// The analysis core on a 4-minute 44.1 kHz stereo song: from the MP3 through the file
// decoder (what lumo-analyze does), and from samples in memory at several block sizes
// (what a caller with its own samples does; the core re-blocks them for the engines), and
// the wall time of one file with the engines taking turns or on two threads.
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"
#include "bench/support/BenchSong.h"

#include <benchmark/benchmark.h>

#include <ctime>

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

// Argument: 1 for the beat engine on its own thread, 0 for both engines on the caller's.
// Wall time (real time): on two free cores the concurrent run approaches the chord engine's
// own time; the process CPU time (of both threads) stays about the same. On a busy machine
// the wall time says little: the counters give each thread's CPU time, whose larger is the
// wall time two free cores would take.
double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

void BM_CoreWallTimeOneFile(benchmark::State& state)
{
    double seconds = 0.0, caller = 0.0, process = 0.0;
    for (auto _ : state)
    {
        const double callerStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        AudioFileDecoder decoder;
        decoder.open(BenchSong::mp3File().getFullPathName().toStdString());
        AnalysisCore core;
        core.setConcurrentEngines(state.range(0) != 0);
        decoder.analyse(core);
        benchmark::DoNotOptimize(core.result().chords.size());
        seconds = core.result().durationSeconds;
        caller += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - callerStart;
        process += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    }
    reportRealTime(state, seconds);
    const double runs = double(state.iterations());
    state.counters["caller_cpu_s"] = caller / runs;
    state.counters["other_threads_cpu_s"] = (process - caller) / runs;
}
}

BENCHMARK(BM_CoreWallTimeOneFile)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CoreFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CoreFromMemory)->Arg(512)->Arg(4096)->Arg(441)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
