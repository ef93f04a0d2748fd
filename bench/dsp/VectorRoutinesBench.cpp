#include "dsp/tezVecLib.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
std::vector<float> ramp(int n, float scale)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = scale * static_cast<float>(i % 97 + 1);
    return v;
}

// The chord engine's hottest calls work on 2048-value spectra and 256-value pitch vectors.
void BM_RealMul(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto a = ramp(n, 1.0f), b = ramp(n, 1.0001f);
    for (auto _ : state)
    {
        tezfRealMul_I(a.data(), b.data(), n);
        tezfRealMulC_I(a.data(), 0.9999f, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealMul)->Arg(256)->Arg(4096);

void BM_DotProduct(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto a = ramp(n, 1.0f), b = ramp(n, 0.5f);
    float out = 0.0f;
    for (auto _ : state)
    {
        tezfRealDotProduct(a.data(), b.data(), &out, n);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DotProduct)->Arg(256)->Arg(4096);

void BM_CompAbs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto packed = ramp(n, 0.01f);
    std::vector<float> out(static_cast<size_t>(n / 2));
    for (auto _ : state)
    {
        tezfCompAbs(out.data(), packed.data(), n / 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n / 2);
}
BENCHMARK(BM_CompAbs)->Arg(4096);

void BM_FindMax(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto a = ramp(n, 1.0f);
    float value = 0.0f;
    int index = 0;
    for (auto _ : state)
    {
        tezfRealFindMax(a.data(), &value, &index, n);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FindMax)->Arg(256)->Arg(4096);
}
