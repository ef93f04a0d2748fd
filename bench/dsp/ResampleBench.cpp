/*
 * Times converting one minute of mono audio down to 11025 Hz, from 44.1 kHz at two block sizes and
 * from 48 kHz. Each iteration creates a resampler, feeds the minute block by block and destroys
 * it, so the setup cost falls inside every timed run.
 */
#include "dsp/Resample.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// One minute of 44.1 kHz mono to 11025 Hz in the chord engine's setting (half-length 6,
// calls of 512 frames as the analysis chain delivers them). The counter "realtime" is
// seconds of audio converted per second of processing.
void BM_ResampleOneMinuteTo11025(benchmark::State& state)
{
    const int blockFrames = static_cast<int>(state.range(0));
    const int totalFrames = 60 * 44100;
    std::vector<float> input(static_cast<size_t>(totalFrames));
    for (int i = 0; i < totalFrames; ++i)
        input[static_cast<size_t>(i)] = 0.5f * std::sin(0.0628f * static_cast<float>(i % 100000));
    std::vector<float> output(static_cast<size_t>(blockFrames));
    for (auto _ : state)
    {
        CResampleBase* resampler = nullptr;
        ResampleCreateInstance(resampler, 6, 16384, 1, 0, 0);
        // Only whole blocks are fed: at 512 frames, 5167 calls cover 2,645,504 of the 2,646,000
        // frames.
        for (int start = 0; start + blockFrames <= totalFrames; start += blockFrames)
            benchmark::DoNotOptimize(
                Resample(resampler, input.data() + start, output.data(), 1, blockFrames, 44100, 11025));
        ResampleDestroyInstance(resampler);
    }
    state.counters["realtime"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampleOneMinuteTo11025)->Arg(512)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_ResampleOneMinute48kTo11025(benchmark::State& state)
{
    // 2,880,000 frames split evenly into 5625 calls of 512, at a ratio 48000/11025 of about 4.35
    // and on a constant input of 0.25.
    const int totalFrames = 60 * 48000;
    std::vector<float> input(static_cast<size_t>(totalFrames), 0.25f);
    std::vector<float> output(1024);
    for (auto _ : state)
    {
        CResampleBase* resampler = nullptr;
        ResampleCreateInstance(resampler, 6, 16384, 1, 0, 0);
        for (int start = 0; start + 512 <= totalFrames; start += 512)
            benchmark::DoNotOptimize(Resample(resampler, input.data() + start, output.data(), 1, 512, 48000, 11025));
        ResampleDestroyInstance(resampler);
    }
    state.counters["realtime"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampleOneMinute48kTo11025)->Unit(benchmark::kMillisecond);
}
