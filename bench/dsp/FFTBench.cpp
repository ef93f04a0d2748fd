/*
 * Times the forward and inverse real FFT at fixed sizes. Each test creates one instance before its
 * timed loop and destroys it after, and ClobberMemory makes the compiler keep every transform's
 * writes.
 */
#include "dsp/CtezfFFT_If.h"
#include "dsp/tezVecLib.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Forward real FFT at the sizes the engines use (4096: chord engine spectrum and beat
// engine chroma), with the window the onset tracker uses.
void BM_ForwardFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CtezfFFT_If* fft = nullptr;
    // A nonzero return from creation skips this size with an error instead of calling through a
    // null instance.
    if (tezfFFTCreateInstance(fft, n, 1, kFftWindowBlackman) != 0)
    {
        state.SkipWithError("FFT creation failed");
        return;
    }
    std::vector<float> input(static_cast<size_t>(n)), output(static_cast<size_t>(n));
    // Fixed pseudo-random samples in [-0.5, 0.5): i = 1 gives 7919 % 1000 = 919, so 0.419.
    for (int i = 0; i < n; ++i)
        input[static_cast<size_t>(i)] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
    for (auto _ : state)
    {
        fft->tezfFFT(output.data(), input.data());
        benchmark::ClobberMemory();
    }
    tezfFFTDestroyInstance(fft);
}
BENCHMARK(BM_ForwardFFT)->Arg(1024)->Arg(4096)->Arg(16384);

void BM_InverseFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CtezfFFT_If* fft = nullptr;
    tezfFFTCreateInstance(fft, n, 1, kFftWindowNone);
    // A flat spectrum of 0.25 in every slot, transformed with no window.
    std::vector<float> spectrum(static_cast<size_t>(n), 0.25f), output(static_cast<size_t>(n));
    for (auto _ : state)
    {
        fft->tezfIFFT(output.data(), spectrum.data());
        benchmark::ClobberMemory();
    }
    tezfFFTDestroyInstance(fft);
}
BENCHMARK(BM_InverseFFT)->Arg(4096);
}
