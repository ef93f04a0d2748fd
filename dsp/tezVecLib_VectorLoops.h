#pragma once

// The loops of the vector variants, written once over a GCC vector type of Width floats and
// compiled by each variant's source with its own instruction set. Internal linkage: each
// variant keeps its own copy, so no copy built for a wider instruction set can stand in for
// another's. The same float operations in the same order per element as the portable
// routines, so the results are bit-identical to them.

#include <cstring>

namespace
{
namespace VectorLoops
{

typedef float Floats4 __attribute__((vector_size(16)));
typedef int Ints4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef int Ints8 __attribute__((vector_size(32)));

// A vector size cannot depend on a template argument: one pair of types per width.
template <int Width>
struct VectorTypes;
template <>
struct VectorTypes<4>
{
    typedef Floats4 Floats;
    typedef Ints4 Ints;
};
template <>
struct VectorTypes<8>
{
    typedef Floats8 Floats;
    typedef Ints8 Ints;
};

template <int Width>
struct Lanes
{
    typedef typename VectorTypes<Width>::Floats Floats;
    typedef typename VectorTypes<Width>::Ints Ints;

    static Floats load(const float* p)
    {
        Floats v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }

    static void store(float* p, Floats v) { std::memcpy(p, &v, sizeof(v)); }

    // Spelled out: a loop over the lanes was built as one insertion a lane.
    static Floats broadcast(float x)
    {
        if constexpr (Width == 4)
            return Floats { x, x, x, x };
        else
            return Floats { x, x, x, x, x, x, x, x };
    }
};

inline int smaller(int a, int b)
{
    return a < b ? a : b;
}

// A short output (at most kShortSums values) held in registers while every term adds to it;
// a term that ends inside a vector adds its values to that vector one by one through memory.
// The same products in the same order per element as the long loop.
constexpr int kShortSums = 16;

template <int Width>
struct ShortSums
{
    typedef Lanes<Width> L;
    typedef typename L::Floats Floats;
    static constexpr int kVectors = kShortSums / Width;
    Floats sums[kVectors];

    ShortSums()
    {
        for (int v = 0; v < kVectors; ++v)
            sums[v] = L::broadcast(0.0f);
    }

    // Adds source[i] * weight to the sums below reach.
    void add(const float* source, float weight, Floats w, int reach)
    {
        for (int v = 0; v < kVectors; ++v)
        {
            const int first = v * Width;
            if (reach >= first + Width)
                sums[v] += L::load(source + first) * w;
            else if (reach > first)
            {
                float spilled[Width];
                L::store(spilled, sums[v]);
                for (int i = first; i < reach; ++i)
                    spilled[i - first] += source[i] * weight;
                sums[v] = L::load(spilled);
            }
        }
    }

    // Adds source[i] * w to all kShortSums sums.
    void addAll(const float* source, Floats w)
    {
        for (int v = 0; v < kVectors; ++v)
            sums[v] += L::load(source + v * Width) * w;
    }

    void store(float* out, int n) const
    {
        for (int v = 0; v < kVectors; ++v)
        {
            const int first = v * Width;
            if (first + Width <= n)
                L::store(out + first, sums[v]);
            else if (first < n)
            {
                float spilled[Width];
                L::store(spilled, sums[v]);
                std::memcpy(out + first, spilled, sizeof(float) * size_t(n - first));
            }
        }
    }
};

template <int Width>
void sumOfShiftedShort(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                       int numTerms, int n)
{
    ShortSums<Width> sums;
    int t = 0;
    // Leading terms over the whole output need no test a vector (the sieve's low partials).
    if (n == kShortSums)
        for (; t < numTerms && ends[t] >= n; ++t)
            sums.addAll(x + offsets[t], Lanes<Width>::broadcast(weights[t]));
    for (; t < numTerms; ++t)
    {
        const int reach = smaller(ends[t], n);
        if (reach <= 0)
            continue;
        sums.add(x + offsets[t], weights[t], Lanes<Width>::broadcast(weights[t]), reach);
    }
    sums.store(out, n);
}

// Every term over the whole output (a filter's taps): eight vectors of sums held in registers
// while every term adds to them, then the next eight; the same products in the same order per
// element as the portable routine.
template <int Width>
void sumOfShiftedFull(float* out, const float* x, const int* offsets, const float* weights, int numTerms, int n)
{
    typedef Lanes<Width> L;
    typedef typename L::Floats Floats;
    constexpr int kHeld = 8;
    int i = 0;
    for (; i + kHeld * Width <= n; i += kHeld * Width)
    {
        Floats sums[kHeld];
        for (int v = 0; v < kHeld; ++v)
            sums[v] = L::broadcast(0.0f);
        for (int t = 0; t < numTerms; ++t)
        {
            const float* source = x + offsets[t] + i;
            const Floats w = L::broadcast(weights[t]);
            for (int v = 0; v < kHeld; ++v)
                sums[v] += L::load(source + v * Width) * w;
        }
        for (int v = 0; v < kHeld; ++v)
            L::store(out + i + v * Width, sums[v]);
    }
    for (; i + Width <= n; i += Width)
    {
        Floats sum = L::broadcast(0.0f);
        for (int t = 0; t < numTerms; ++t)
            sum += L::load(x + offsets[t] + i) * L::broadcast(weights[t]);
        L::store(out + i, sum);
    }
    for (; i < n; ++i)
    {
        float sum = 0.0f;
        for (int t = 0; t < numTerms; ++t)
            sum += x[offsets[t] + i] * weights[t];
        out[i] = sum;
    }
}

// Term by term over the whole output, as the portable routine adds. A plain loop over
// restricted pointers: the compiler's own vectorisation for the variant's instruction set
// measured as fast as explicit vectors, and register-held sums were slower (dsp_bench).
template <int Width>
void sumOfShifted(float* out, const float* x, const int* offsets, const float* weights, const int* ends, int numTerms,
                  int n)
{
    if (n <= kShortSums)
    {
        sumOfShiftedShort<Width>(out, x, offsets, weights, ends, numTerms, n);
        return;
    }
    bool full = true;
    for (int t = 0; t < numTerms; ++t)
        full = full && ends[t] >= n;
    if (full)
    {
        sumOfShiftedFull<Width>(out, x, offsets, weights, numTerms, n);
        return;
    }
    float* __restrict sums = out;
    for (int i = 0; i < n; ++i)
        sums[i] = 0.0f;
    for (int t = 0; t < numTerms; ++t)
    {
        const int end = smaller(ends[t], n);
        const float weight = weights[t];
        const float* __restrict source = x + offsets[t];
        for (int i = 0; i < end; ++i)
            sums[i] += source[i] * weight;
    }
}

// The largest value and the last index holding it, as the portable routine's scan finds them:
// values below its start value and NaNs never win, and +0 and -0 count as equal. Each lane
// scans its own elements by the same rule; the lanes then meet, and the tail goes on from there.
template <int Width>
void findMax(const float* x, float* outMax, int* outIdx, int n)
{
    typedef Lanes<Width> L;
    typedef typename L::Floats Floats;
    typedef typename L::Ints Ints;
    const float start = -1e37f;

    Floats best = L::broadcast(start);
    Ints bestIndex, index;
    for (int lane = 0; lane < Width; ++lane)
    {
        bestIndex[lane] = -1;
        index[lane] = lane;
    }
    int i = 0;
    for (; i + Width <= n; i += Width)
    {
        const Floats v = L::load(x + i);
        const Ints notLess = v >= best;
        best = notLess ? v : best;
        bestIndex = notLess ? index : bestIndex;
        index += Width;
    }
    float largest = start;
    int found = -1;
    for (int lane = 0; lane < Width; ++lane)
    {
        if (bestIndex[lane] < 0)
            continue;
        if (best[lane] > largest || found < 0 || (best[lane] == largest && bestIndex[lane] > found))
        {
            largest = best[lane];
            found = bestIndex[lane];
        }
    }
    for (; i < n; ++i)
        if (x[i] >= largest)
        {
            largest = x[i];
            found = i;
        }
    *outMax = found < 0 ? start : x[found];
    *outIdx = found < 0 ? 0 : found;
}

} // namespace VectorLoops
} // namespace
