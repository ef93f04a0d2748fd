/*
 * Portable implementations of the vector library routines: plain loops in index order with float
 * accumulators, using the packed-spectrum layout described with the typedefs. These are the values
 * every routine pointer starts with, and the vector variants of the maximum search and the shifted
 * sum are held to their results bit for bit. Memory comes from tezAllocator, so a custom heap and
 * the byte counter also see these blocks.
 */
#include "dsp/tezVecLib_Gen.h"

#include "dsp/tezAllocator.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The float constants the phase routines are defined with.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
}

float* tezfMalloc_Gen(int n)
{
    // Rejects any n whose byte count n * sizeof(float) would overflow int, throwing as a failed
    // allocation would; the block asks for 8-byte alignment.
    if (n < 0 || n > INT_MAX / static_cast<int>(sizeof(float)))
        throw std::bad_alloc();
    return static_cast<float*>(tezAllocator::malloc(n * static_cast<int>(sizeof(float)), 8));
}

void tezfFree_Gen(float*& p)
{
    tezAllocator::free(p);
    // Nulls the caller's pointer, so a second free passes null rather than a freed block.
    p = nullptr;
}

void tezfSetZero_Gen(float* p, int n)
{
    if (n < 1)
        return;
    std::memset(p, 0, static_cast<size_t>(n) * sizeof(float));
}

void tezfRealCalcMean_Gen(const float* x, float* out, int n)
{
    if (n < 1)
        return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    *out = sum / static_cast<float>(n);
}

void tezfRealCalcStd_Gen(const float* x, float* out, int n)
{
    if (n < 1)
        return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const float mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float d = x[i] - mean;
        squares += d * d;
    }
    *out = std::sqrt(squares / static_cast<float>(n - 1));
}

void tezfRealCalcRMS_Gen(const float* x, float* out, int n)
{
    if (n < 1)
        return;
    float squares = 0.0f;
    for (int i = 0; i < n; ++i)
        squares += x[i] * x[i];
    *out = std::sqrt(squares / static_cast<float>(n));
}

void tezfRealFindMax_Gen(const float* x, float* outMax, int* outIdx, int n)
{
    float best = -1e37f;
    int bestIdx = 0;
    for (int i = 0; i < n; ++i)
    {
        // Because the test is >=, a later equal value takes over: for 2, 5, 5 the index is 2.
        if (x[i] >= best)
        {
            best = x[i];
            bestIdx = i;
        }
    }
    *outMax = best;
    *outIdx = bestIdx;
}

void tezfRealFindMin_Gen(const float* x, float* outMin, int* outIdx, int n)
{
    float best = 1e37f;
    int bestIdx = 0;
    for (int i = 0; i < n; ++i)
    {
        // Because the test is a strict <, the first of equal values stays: for 5, 1, 1 the index
        // is 1.
        if (x[i] < best)
        {
            best = x[i];
            bestIdx = i;
        }
    }
    *outMin = best;
    *outIdx = bestIdx;
}

void tezfRealMaxVec_Gen(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = a[i] < b[i] ? b[i] : a[i];
}

void tezfRealAdd_I_Gen(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] += b[i];
}

void tezfRealAddC_I_Gen(float* a, float v, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] += v;
}

void tezfRealSub_I_Gen(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] -= b[i];
}

void tezfRealMul_I_Gen(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] *= b[i];
}

void tezfRealMulC_I_Gen(float* a, float v, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] *= v;
}

void tezfRealDiv_I_Gen(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] /= b[i];
}

void tezfRealMac_I_Gen(float* a, const float* b, const float* w, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] += b[i] * w[i];
}

void tezfRealAbs_I_Gen(float* a, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = std::fabs(a[i]);
}

void tezfRealExp_I_Gen(float* a, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = std::exp(a[i]);
}

void tezfRealSqrt_I_Gen(float* a, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = std::sqrt(a[i]);
}

void tezfRealLn_I_Gen(float* a, int n, float floorValue, float replacement)
{
    // The floor test comes before the logarithm, so every value below floorValue, zero and
    // negatives included when floorValue is positive, takes the logarithm of replacement instead.
    for (int i = 0; i < n; ++i)
        a[i] = std::log(a[i] < floorValue ? replacement : a[i]);
}

void tezfRealLThresh_I_Gen(float* a, int n, float t, float v)
{
    for (int i = 0; i < n; ++i)
        if (a[i] < t)
            a[i] = v;
}

void tezfRealHThresh_I_Gen(float* a, int n, float t, float v)
{
    for (int i = 0; i < n; ++i)
        if (a[i] > t)
            a[i] = v;
}

void tezfRealDotProduct_Gen(const float* a, const float* b, float* out, int n)
{
    if (n < 1)
        return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    *out = sum;
}

void tezfRealSumOfShifted_Gen(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                              int numTerms, int n)
{
    // out is cleared first because each term adds only into its own prefix of out.
    for (int i = 0; i < n; ++i)
        out[i] = 0.0f;
    for (int t = 0; t < numTerms; ++t)
    {
        // Clamped to n: with ends[t] = 2 and n = 4, the term adds only to out[0] and out[1], and a
        // non-positive end adds nothing.
        const int end = ends[t] < n ? ends[t] : n;
        const float weight = weights[t];
        const float* source = x + offsets[t];
        for (int i = 0; i < end; ++i)
            out[i] += source[i] * weight;
    }
}

void tezfRealSinCos_Gen(float* s, float* co, const float* x, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float value = x[i];
        s[i] = std::sin(value);
        co[i] = std::cos(value);
    }
}

void tezfPrincArg_Gen(float* out, const float* x, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float b = x[i] + kPi;
        // The floor counts the whole turns to remove. For x = 4, b = 7.1416 and floor(-1.1366) =
        // -2, so the result is -12.5664 + 7.1416 + 3.1416 = -2.2832. Both x = pi and x = -pi give
        // pi, so the range is (-pi, pi].
        out[i] = std::floor(-b / kTwoPi) * kTwoPi + b + kPi;
    }
}

void tezfCompMergeReIm_Gen(float* packed, const float* re, const float* im, int N)
{
    // With N = 8, half is 4: packed[0] = re[0], packed[1] = re[4], then bins 1 to 3 fill
    // packed[2..7] with re[1..3] and im[0..2].
    const int half = N / 2;
    if (half < 1)
        return;
    packed[0] = re[0];
    packed[1] = re[half];
    for (int k = 1; k < half; ++k)
    {
        packed[2 * k] = re[k];
        packed[2 * k + 1] = im[k - 1];
    }
}

void tezfCompSplitReIm_Gen(float* re, float* im, const float* packed, int N)
{
    const int half = N / 2;
    if (half < 1)
        return;
    re[0] = packed[0];
    re[half] = packed[1];
    for (int k = 1; k < half; ++k)
    {
        re[k] = packed[2 * k];
        im[k - 1] = packed[2 * k + 1];
    }
}

void tezfCompAdd_I_Gen(float* a, const float* b, int n)
{
    if (n < 1)
        return;
    // The packed DC and Nyquist are plain floats like the bin parts, so complex addition is the
    // real addition of 2n floats.
    tezfRealAdd_I_Gen(a, b, 2 * n);
}

void tezfCompMul_I_Gen(float* a, const float* b, int n)
{
    if (n < 1)
        return;
    // DC and Nyquist are real and multiply as plain floats; the loop handles bins 1 to n-1 as
    // complex products.
    a[0] *= b[0];
    a[1] *= b[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        a[2 * k] = ar * br - ai * bi;
        a[2 * k + 1] = ar * bi + ai * br;
    }
}

void tezfCompMac_I_Gen(float* acc, const float* a, const float* b, int n)
{
    if (n < 1)
        return;
    acc[0] += a[0] * b[0];
    acc[1] += a[1] * b[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
}

void tezfCompConj_I_Gen(float* a, int N)
{
    // Starts at 3, the imaginary part of bin 1, so DC and Nyquist in floats 0 and 1 are untouched.
    // N counts floats here, so N = 8 negates floats 3, 5 and 7.
    for (int i = 3; i < N; i += 2)
        a[i] = -a[i];
}

void tezfCompAbs_Gen(float* out, const float* packed, int n)
{
    if (n < 1)
        return;
    // Only packed[0] is read for bin 0, so the Nyquist value in packed[1] is never output.
    out[0] = std::fabs(packed[0]);
    for (int k = 1; k < n; ++k)
    {
        const float re = packed[2 * k], im = packed[2 * k + 1];
        out[k] = std::sqrt(re * re + im * im);
    }
}

void tezfCompPhase_Gen(float* out, const float* packed, int n)
{
    if (n < 1)
        return;
    // Bin 0 is the real value DC: phase 0 when positive, pi when negative.
    out[0] = packed[0] < 0.0f ? kPi : 0.0f;
    for (int k = 1; k < n; ++k)
    {
        const float re = packed[2 * k], im = packed[2 * k + 1];
        // The re == 0 test also catches -0.0, for which atan2(0, -0) would give pi; this branch
        // gives a zero bin phase 0 whatever the signs of its zeros.
        if (re == 0.0f)
            out[k] = im == 0.0f ? 0.0f : (im > 0.0f ? kHalfPi : -kHalfPi);
        else
            out[k] = std::atan2(im, re);
    }
}

void tezfCompDiv_I_Gen(float* a, const float* b, int n)
{
    if (n < 1)
        return;
    a[0] /= b[0];
    a[1] /= b[1];
    for (int k = 1; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        // Divides by multiplying with the conjugate of b over |b|^2. For (1+2i)/(1+i), the
        // denominator is 2 and the result is (3 + 1i)/2 = 1.5 + 0.5i.
        const float denominator = br * br + bi * bi;
        a[2 * k] = (ar * br + ai * bi) / denominator;
        a[2 * k + 1] = (ai * br - ar * bi) / denominator;
    }
}
