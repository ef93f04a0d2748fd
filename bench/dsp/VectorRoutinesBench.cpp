/*
 * Times the vector library's routines as the dispatcher exports them, at the chord engine's sizes.
 * It then calls the portable, SSE2 and AVX2 builds of two routines directly, so their rows can be
 * compared. Inputs come from ramp and are built outside the timed loop, and the item counters give
 * values processed per second.
 */
#include "dsp/tezVecLib.h"
#include "dsp/tezVecLib_Avx2.h"
#include "dsp/tezVecLib_Gen.h"
#include "dsp/tezVecLib_Sse2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Values cycle through scale times 1 to 97, so none is zero: ramp(4, 2.0f) gives 2, 4, 6, 8.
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
    // The n floats are passed as n/2 complex values, so 4096 floats give the 2048 results counted
    // as items.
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

// Each variant by name (0 portable, 1 SSE2, 2 AVX2), whatever the dispatcher chose.
tezfRealFindMax_t findMaxVariant(int64_t variant)
{
#if defined(TEZ_VECLIB_HAS_AVX2)
    if (variant == 2)
        return tezfRealFindMax_Avx2;
#endif
    // Without TEZ_VECLIB_HAS_AVX2, variant 2 reaches this line and gets the portable routine, so
    // Arg(2) then times the same code as Arg(0).
    return variant == 1 ? tezfRealFindMax_Sse2 : tezfRealFindMax_Gen;
}

tezfRealSumOfShifted_t sumOfShiftedVariant(int64_t variant)
{
#if defined(TEZ_VECLIB_HAS_AVX2)
    if (variant == 2)
        return tezfRealSumOfShifted_Avx2;
#endif
    return variant == 1 ? tezfRealSumOfShifted_Sse2 : tezfRealSumOfShifted_Gen;
}

// The harmonic sieve's saliences: 256 pitch bins of a third of a semitone, 20 partials.
void BM_SumOfShiftedVariant(benchmark::State& state)
{
    const auto routine = sumOfShiftedVariant(state.range(0));
    const int bins = 256, partials = 20;
    std::vector<int> offsets, ends;
    std::vector<float> weights;
    for (int p = 0; p < partials; ++p)
    {
        // Partial p lies log2(p + 1) octaves up at 36 bins per octave, rounded: p = 1 gives 36, p
        // = 2 gives 57 and p = 19 gives 156. Its end is 256 minus that: 220, 199 and 100.
        offsets.push_back(static_cast<int>(std::log2(static_cast<float>(p + 1)) * 36.0f + 0.5f));
        ends.push_back(bins - offsets.back());
        // Partial p weighs 1/(p + 1)², so 1, 0.25 and 0.111, down to 0.0025 for p = 19.
        weights.push_back(1.0f / static_cast<float>((p + 1) * (p + 1)));
    }
    auto x = ramp(bins, 0.01f);
    std::vector<float> out(static_cast<size_t>(bins));
    for (auto _ : state)
    {
        routine(out.data(), x.data(), offsets.data(), weights.data(), ends.data(), partials, bins);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bins);
}
BENCHMARK(BM_SumOfShiftedVariant)->Arg(0)->Arg(1)->Arg(2);

void BM_FindMaxVariant(benchmark::State& state)
{
    const auto routine = findMaxVariant(state.range(0));
    // Of these 256 values, the maximum 97 occurs at both index 96 and index 193.
    auto a = ramp(256, 1.0f);
    float value = 0.0f;
    int index = 0;
    for (auto _ : state)
    {
        routine(a.data(), &value, &index, 256);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FindMaxVariant)->Arg(0)->Arg(1)->Arg(2);
}
