/*
 * Shared part of the FFT variants: size checks, object placement in tezAllocator memory, the
 * L-sample analysis window and input preparation. The constructor allocates and fills the window
 * for the given type; prepareInput copies, zero-pads and windows the input that derived transforms
 * then transform in place.
 */
#include "dsp/CtezfFFT_If.h"

#include "dsp/tezAllocator.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The window formulas are defined with these float constants.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Largest N: keeps the twiddle table size N * 5/4 + 1 inside int.
constexpr int kMaxFFTLength = 1 << 28;

bool isPowerOfTwo(int n)
{
    // n & (n - 1) clears the lowest set bit, so it is zero only when a single bit is set: 8 & 7 =
    // 0, but 12 & 11 = 8.
    return n > 0 && (n & (n - 1)) == 0;
}
}

bool tezfFFTAreParametersValid(int windowLength, int padFactor, _Fft_Windows_ window)
{
    if (windowLength < 4 || windowLength % 4 != 0 || ! isPowerOfTwo(windowLength))
        return false;
    if (padFactor < 1 || ! isPowerOfTwo(padFactor))
        return false;
    // Dividing the limit rather than multiplying keeps L x padFactor from overflowing int; with
    // padFactor 4, L may be at most 1 << 26.
    if (windowLength > kMaxFFTLength / padFactor)
        return false;
    return window >= kFftWindowNone && window <= kFftWindowZero;
}

CtezfFFT_If::CtezfFFT_If(int windowLength, int padFactor, _Fft_Windows_ window)
    : m_iFFTLength(windowLength * padFactor), m_iWindowLength(windowLength), m_eWindowType(window)
{
    m_pfWindow = tezfMalloc(windowLength);
    CalculateWindow(window);
}

CtezfFFT_If::~CtezfFFT_If()
{
    if (m_pfWindow != nullptr)
        tezfFree(m_pfWindow);
}

void* CtezfFFT_If::operator new(std::size_t numBytes)
{
    // tezAllocator::malloc takes an int size, so larger requests throw instead of being truncated.
    if (numBytes > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    return tezAllocator::malloc(static_cast<int>(numBytes), 8);
}

void CtezfFFT_If::operator delete(void* p)
{
    tezAllocator::free(p);
}

void CtezfFFT_If::CalculateWindow(_Fft_Windows_ window)
{
    const int L = m_iWindowLength;
    float* w = m_pfWindow;
    switch (window)
    {
        case kFftWindowNone:
            for (int i = 0; i < L; ++i)
                w[i] = 1.0f;
            break;
        case kFftWindowSine:
            // L + 1 in the denominator and i + 1: no zero sample at either end.
            for (int i = 0; i < L; ++i)
                w[i] = std::sin(static_cast<float>(i + 1) * kPi / static_cast<float>(L + 1));
            break;
        // For L = 4, i = 0 gives 0.5 x (1 - cos(2 pi / 5)) ≈ 0.345.
        case kFftWindowHann:
            for (int i = 0; i < L; ++i)
                w[i] = 0.5f * (1.0f - std::cos(static_cast<float>(i + 1) * kTwoPi / static_cast<float>(L + 1)));
            break;
        case kFftWindowHamming:
            for (int i = 0; i < L; ++i)
                w[i] = 0.54f - 0.46f * std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(L - 1));
            break;
        case kFftWindowBlackman:
            for (int i = 0; i < L; ++i)
                w[i] = 0.42f - 0.5f * std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(L - 1))
                       + 0.08f * std::cos(static_cast<float>(2 * i) * kTwoPi / static_cast<float>(L - 1));
            break;
        case kFftWindowTriangle:
        case kFftWindowTriangleSquared:
        {
            // Each step writes a sample and its mirror, which covers all L samples because L is
            // even; for L = 4, halfSpan = 1.5 gives 0, 0.667, 0.667, 0.
            const float halfSpan = static_cast<float>(L - 1) / 2.0f;
            for (int k = 0; k < L / 2; ++k)
            {
                float value = static_cast<float>(k) / halfSpan;
                if (window == kFftWindowTriangleSquared)
                    value *= value;
                w[k] = value;
                w[L - 1 - k] = value;
            }
            break;
        }
        case kFftWindowZero:
            for (int i = 0; i < L; ++i)
                w[i] = 0.0f;
            break;
    }
}

int CtezfFFT_If::Log2(int n)
{
    int bits = 0;
    // The bits < 31 cap stops the loop before 1 << 31 would overflow int; n = 5 gives 3, and n = 8
    // also gives 3.
    while (bits < 31 && (1 << bits) < n)
        ++bits;
    return bits;
}

int CtezfFFT_If::tezfGetWindow(float* dst) const
{
    if (dst != nullptr)
        std::memcpy(dst, m_pfWindow, sizeof(float) * static_cast<size_t>(m_iWindowLength));
    return m_iWindowLength;
}

void CtezfFFT_If::tezfSetWindow(const float* src)
{
    if (src == nullptr)
        tezfSetZero(m_pfWindow, m_iWindowLength);
    else
        std::memcpy(m_pfWindow, src, sizeof(float) * static_cast<size_t>(m_iWindowLength));
}

void CtezfFFT_If::prepareInput(float* dst, const float* src) const
{
    if (src != dst)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(m_iWindowLength));
    // Zeroes the N - L padding samples; with padFactor 1 the count is 0.
    tezfSetZero(dst + m_iWindowLength, m_iFFTLength - m_iWindowLength);
    // Windows dst in place after the copy, so a distinct src keeps its values.
    if (m_eWindowType != kFftWindowNone)
        tezfRealMul_I(dst, m_pfWindow, m_iWindowLength);
}
