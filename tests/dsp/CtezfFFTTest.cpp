/*
 * Tests the real FFT. Forward and inverse transforms are checked against plain double-precision
 * DFT sums for every power of two from 4 to 65536, and in-place round trips must give N times the
 * input. The AVX2 middle and split stages must match the portable ones bit for bit. Other tests
 * cover the packed spectrum layout, zero padding, windowing and its formulas, and creation checks.
 * Spectra are packed as DC real in float 0, Nyquist real in float 1, and bin k in floats 2k and
 * 2k+1. Instances come from makeFFT, owned by a handle that calls tezfFFTDestroyInstance.
 */
#include "DspTestSignals.h"
#include "dsp/CtezfFFTGen.h"
#include "dsp/CtezfFFTGen_Avx2.h"
#include "dsp/tezErrors.h"
#include "dsp/tezHandle.h"
#include "dsp/tezVecLib.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using DspTestSignals::randomSignal;

namespace
{
using FFTPtr = tezHandle<CtezfFFT_If, &tezfFFTDestroyInstance>;

// Defaults to no padding and no window. Records a failure unless creation returns 0.
FFTPtr makeFFT(int windowLength, int padFactor = 1, _Fft_Windows_ window = kFftWindowNone)
{
    CtezfFFT_If* fft = nullptr;
    EXPECT_EQ(tezfFFTCreateInstance(fft, windowLength, padFactor, window), 0);
    return FFTPtr(fft);
}

// Bin k of the plain DFT in double; the angle is reduced with j*k mod N so it stays exact.
std::complex<double> dftBin(const std::vector<float>& x, int k)
{
    const auto n = static_cast<int64_t>(x.size());
    std::complex<double> sum = 0.0;
    for (int64_t j = 0; j < n; ++j)
    {
        // Reducing j·k modulo N keeps the angle below 2π. int64 holds the product even at N =
        // 65536, where j·k can reach about 4·10⁹.
        const double angle = -2.0 * M_PI * static_cast<double>((j * k) % n) / static_cast<double>(n);
        sum += static_cast<double>(x[static_cast<size_t>(j)]) * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    return sum;
}

// Sample j of the unscaled inverse of a packed spectrum, in double.
double inverseSample(const std::vector<float>& packed, int j)
{
    const auto n = static_cast<int64_t>(packed.size());
    // DC and Nyquist are real-only and count once. Nyquist contributes (−1)^j, so its sign
    // alternates with the sample.
    double sum = packed[0] + ((j % 2) == 0 ? 1.0 : -1.0) * packed[1];
    for (int64_t k = 1; k < n / 2; ++k)
    {
        const double angle = 2.0 * M_PI * static_cast<double>((j * k) % n) / static_cast<double>(n);
        // Bins 1 to N/2−1 stand for themselves and their conjugate mirror, hence 2·Re(X·e^{iθ}) =
        // 2(re·cos − im·sin).
        sum += 2.0
               * (packed[static_cast<size_t>(2 * k)] * std::cos(angle)
                  - packed[static_cast<size_t>(2 * k + 1)] * std::sin(angle));
    }
    return sum;
}

double norm2(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum);
}

// Indices to check against the O(N) reference: all of them for small N, otherwise the
// edges, the quarter point and a seeded random choice.
std::vector<int> indicesToCheck(int count, unsigned seed)
{
    std::vector<int> indices;
    if (count <= 2048)
    {
        for (int i = 0; i < count; ++i)
            indices.push_back(i);
        return indices;
    }
    // For counts above 2048: six fixed indices plus 40 random ones, duplicates allowed.
    indices = { 0, 1, 2, count / 4, count / 2 - 1, count - 1 };
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, count - 1);
    for (int i = 0; i < 40; ++i)
        indices.push_back(pick(random));
    return indices;
}

// Rounding of a float FFT grows with the number of butterfly stages (log2 N) and with the
// signal's energy; 4 float epsilons per stage, relative to the L2 norm, is a loose but
// meaningful bound (a wrong twiddle or sign gives errors of the order of the norm itself).
double tolerance(int n, double signalNorm)
{
    // For example, N = 1024 and a norm of 32 give 4 · 1.19e−7 · 10 · 32 ≈ 1.5e−4.
    return 4.0 * FLT_EPSILON * std::log2(static_cast<double>(n)) * signalNorm;
}

class FFTSizes : public ::testing::TestWithParam<int>
{
};

TEST_P(FFTSizes, ForwardMatchesPlainDFT)
{
    const int n = GetParam();
    auto fft = makeFFT(n);
    ASSERT_NE(fft, nullptr);
    // Seeding with N gives each size its own signal.
    const auto x = randomSignal(n, static_cast<unsigned>(n));
    std::vector<float> spectrum(static_cast<size_t>(n));
    fft->tezfFFT(spectrum.data(), x.data());

    const double tol = tolerance(n, norm2(x));
    // k runs over 0 to N/2−1. At k = 0, float 1 is also checked against the Nyquist bin N/2.
    for (int k : indicesToCheck(n / 2, 5u))
    {
        const auto expected = dftBin(x, k);
        if (k == 0)
        {
            EXPECT_NEAR(spectrum[0], expected.real(), tol) << "DC";
            EXPECT_NEAR(spectrum[1], dftBin(x, n / 2).real(), tol) << "Nyquist";
            continue;
        }
        EXPECT_NEAR(spectrum[static_cast<size_t>(2 * k)], expected.real(), tol) << "re, bin " << k;
        EXPECT_NEAR(spectrum[static_cast<size_t>(2 * k + 1)], expected.imag(), tol) << "im, bin " << k;
    }
}

TEST_P(FFTSizes, InverseMatchesPlainInverseDFT)
{
    const int n = GetParam();
    auto fft = makeFFT(n);
    ASSERT_NE(fft, nullptr);
    const auto spectrum = randomSignal(n, 1000u + static_cast<unsigned>(n));
    const auto untouched = spectrum;
    std::vector<float> signal(static_cast<size_t>(n));
    fft->tezfIFFT(signal.data(), spectrum.data());
    EXPECT_EQ(spectrum, untouched) << "the inverse must not change its source";

    // Each packed value stands for two bins of the full spectrum, hence the factor 2.
    const double tol = 2.0 * tolerance(n, norm2(spectrum));
    for (int j : indicesToCheck(n, 9u))
        EXPECT_NEAR(signal[static_cast<size_t>(j)], inverseSample(spectrum, j), tol) << "sample " << j;
}

TEST_P(FFTSizes, RoundTripGivesNTimesTheInputInPlace)
{
    const int n = GetParam();
    auto fft = makeFFT(n);
    ASSERT_NE(fft, nullptr);
    const auto x = randomSignal(n, 77u);
    std::vector<float> buffer(x);
    // Source and destination are the same buffer for both directions. Both transforms are
    // unscaled, so the round trip gives N·x.
    fft->tezfFFT(buffer.data(), buffer.data());
    fft->tezfIFFT(buffer.data(), buffer.data());
    // The one-way bound, widened by √N because the result is N times the input.
    const double tol = 2.0 * tolerance(n, norm2(x)) * std::sqrt(static_cast<double>(n));
    for (int j : indicesToCheck(n, 3u))
        EXPECT_NEAR(buffer[static_cast<size_t>(j)], static_cast<double>(n) * x[static_cast<size_t>(j)], tol) << j;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FFTSizes,
                         ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768,
                                           65536));

// The middle stage four complex values at a time against the portable one, bit for bit, at
// every quarter span a transform of up to 4096 complex values runs, on any values and
// twiddles (-0 among them).
TEST(FFT, MiddleStageOfTheAvx2VariantMatchesThePortableOne)
{
#if defined(TEZ_FFT_HAS_AVX2)
    __builtin_cpu_init();
    if (! __builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    for (int n : { 128, 2048, 8192 })
        for (int l = 8; (l << 2) < n; l <<= 2)
        {
            auto input = randomSignal(n, static_cast<unsigned>(n + l));
            // A negative zero makes the bitwise comparison also check that both variants keep the
            // sign of zero.
            input[3] = -0.0f;
            const auto twiddles = randomSignal(n, 99u);
            auto expected = input, actual = input;
            tezfFFTMiddleStage_Gen(n, l, expected.data(), twiddles.data());
            tezfFFTMiddleStage_Avx2(n, l, actual.data(), twiddles.data());
            size_t differing = 0;
            for (size_t i = 0; i < input.size(); ++i)
                differing += std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0;
            EXPECT_EQ(differing, 0u) << "n " << n << ", l " << l;
            // The stage must actually change the data, or the equality above would prove nothing.
            EXPECT_NE(expected, input) << "n " << n << ", l " << l;
        }
#else
    GTEST_SKIP() << "no AVX2 variant on this processor family";
#endif
}

// The real split step likewise, with the cosine table a transform of n floats has (n / 4
// values): whole vectors, and the values left over one by one.
TEST(FFT, SplitStageOfTheAvx2VariantMatchesThePortableOne)
{
#if defined(TEZ_FFT_HAS_AVX2)
    __builtin_cpu_init();
    if (! __builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    for (int n : { 8, 16, 32, 4096, 8192 })
    {
        auto input = randomSignal(n, static_cast<unsigned>(n));
        input[5] = -0.0f;
        const int nc = n / 4;
        // The cosine table gets n/4 + 1 random values, for example 3 for n = 8.
        const auto cosines = randomSignal(nc + 1, 7u);
        auto expected = input, actual = input;
        tezfFFTSplitStage_Gen(n, expected.data(), nc, cosines.data());
        tezfFFTSplitStage_Avx2(n, actual.data(), nc, cosines.data());
        size_t differing = 0;
        for (size_t i = 0; i < input.size(); ++i)
            differing += std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0;
        EXPECT_EQ(differing, 0u) << "n " << n;
        EXPECT_NE(expected, input) << "n " << n;
    }
#else
    GTEST_SKIP() << "no AVX2 variant on this processor family";
#endif
}

TEST(FFT, ImpulseGivesAFlatSpectrum)
{
    auto fft = makeFFT(16);
    std::vector<float> x(16, 0.0f), spectrum(16, -1.0f);
    x[0] = 1.0f;
    fft->tezfFFT(spectrum.data(), x.data());
    std::vector<float> expected(16, 0.0f);
    // Every bin of an impulse is 1 + 0i: even floats are real parts of 1 and odd floats imaginary
    // parts of 0. Float 1 holds the Nyquist real part, also 1.
    for (size_t i = 0; i < 16; i += 2)
        expected[i] = 1.0f;
    expected[1] = 1.0f;
    EXPECT_EQ(spectrum, expected);
}

TEST(FFT, SineHasNegativeImaginaryPartAtBinOne)
{
    const int n = 64;
    auto fft = makeFFT(n);
    std::vector<float> x(n), spectrum(n);
    for (int j = 0; j < n; ++j)
        x[static_cast<size_t>(j)] = static_cast<float>(std::sin(2.0 * M_PI * j / n));
    fft->tezfFFT(spectrum.data(), x.data());
    // A sine at bin 1 gives bin 1 = −i·N/2, so float 3 is −32 and float 2 is 0. All other floats
    // are 0.
    EXPECT_NEAR(spectrum[3], -n / 2.0f, 1e-4f);
    EXPECT_NEAR(spectrum[2], 0.0f, 1e-4f);
    for (int i = 4; i < n; ++i)
        EXPECT_NEAR(spectrum[static_cast<size_t>(i)], 0.0f, 1e-4f) << i;
}

TEST(FFT, ZeroPaddingIgnoresWhatTheBufferHeldBeyondTheWindow)
{
    // Window 4 with pad factor 2 gives a transform of 8. The 99/−99 values past the window must
    // not affect the result.
    auto padded = makeFFT(4, 2);
    ASSERT_EQ(padded->GetFFTLength(), 8);
    std::vector<float> buffer { 1, 2, 3, 4, 99, -99, 99, -99 };
    padded->tezfFFT(buffer.data(), buffer.data());

    auto plain = makeFFT(8);
    std::vector<float> reference { 1, 2, 3, 4, 0, 0, 0, 0 }, expected(8);
    plain->tezfFFT(expected.data(), reference.data());
    EXPECT_EQ(buffer, expected);

    // The inverse hands back only the L window samples.
    std::vector<float> out(8, -5.0f);
    // The padded inverse writes only the first four samples, each 8 times the input, and leaves
    // out[4] at −5.
    padded->tezfIFFT(out.data(), buffer.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], 8.0f * reference[static_cast<size_t>(i)], 1e-4f);
    EXPECT_EQ(out[4], -5.0f);
}

TEST(FFT, WindowIsAppliedBeforeTheTransform)
{
    auto windowed = makeFFT(32, 1, kFftWindowHann);
    auto plain = makeFFT(32);
    std::vector<float> window(32);
    // tezfGetWindow reports the window length, 32.
    ASSERT_EQ(windowed->tezfGetWindow(window.data()), 32);
    auto x = randomSignal(32, 4u);
    std::vector<float> product(32), expected(32), actual(32);
    for (size_t i = 0; i < 32; ++i)
        product[i] = x[i] * window[i];
    plain->tezfFFT(expected.data(), product.data());
    windowed->tezfFFT(actual.data(), x.data());
    EXPECT_EQ(actual, expected);
    // With a separate destination, the input keeps its values.
    EXPECT_EQ(x, randomSignal(32, 4u)) << "a separate source stays as it is";
}

TEST(FFT, SetWindowReplacesItButTypeNoneNeverWindows)
{
    auto fft = makeFFT(8, 1, kFftWindowSine);
    const std::vector<float> halves(8, 0.5f);
    // The custom halves replace the sine window, so the impulse at sample 0 gives DC 0.5.
    fft->tezfSetWindow(halves.data());
    std::vector<float> x(8, 0.0f), spectrum(8);
    x[0] = 1.0f;
    fft->tezfFFT(spectrum.data(), x.data());
    EXPECT_EQ(spectrum[0], 0.5f);
    // After tezfSetWindow(nullptr), the impulse gives DC 0. tezfGetWindow with a null buffer still
    // returns length 8.
    fft->tezfSetWindow(nullptr);
    fft->tezfFFT(spectrum.data(), x.data());
    EXPECT_EQ(spectrum[0], 0.0f);
    EXPECT_EQ(fft->tezfGetWindow(nullptr), 8);

    auto unwindowed = makeFFT(8);
    // An instance created with no window ignores a set window, and DC stays 1.
    unwindowed->tezfSetWindow(halves.data());
    unwindowed->tezfFFT(spectrum.data(), x.data());
    EXPECT_EQ(spectrum[0], 1.0f);
}

struct WindowCase
{
    _Fft_Windows_ type;
    double (*value)(int i, int L);
};

// k is the distance from the nearer end, scaled by (L−1)/2. For L = 4 the values are 0, 2/3, 2/3,
// 0.
double triangle(int i, int L)
{
    const int k = i < L / 2 ? i : L - 1 - i;
    return k / ((L - 1) / 2.0);
}

// Reference formulas. Sine and Hann use i+1 over L+1, so no sample is 0. Hamming and Blackman use
// i over L−1.
const WindowCase kWindowCases[] = {
    { kFftWindowNone, [](int, int) { return 1.0; } },
    { kFftWindowSine, [](int i, int L) { return std::sin((i + 1) * M_PI / (L + 1)); } },
    { kFftWindowHann, [](int i, int L) { return 0.5 * (1.0 - std::cos((i + 1) * 2.0 * M_PI / (L + 1))); } },
    { kFftWindowHamming, [](int i, int L) { return 0.54 - 0.46 * std::cos(i * 2.0 * M_PI / (L - 1)); } },
    { kFftWindowBlackman,
      [](int i, int L) {
          return 0.42 - 0.5 * std::cos(i * 2.0 * M_PI / (L - 1)) + 0.08 * std::cos(2.0 * i * 2.0 * M_PI / (L - 1));
      } },
    { kFftWindowTriangle, triangle },
    { kFftWindowTriangleSquared, [](int i, int L) { return triangle(i, L) * triangle(i, L); } },
    { kFftWindowZero, [](int, int) { return 0.0; } },
};

class FFTWindows : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(FFTWindows, ValuesFollowTheirFormula)
{
    const auto& c = GetParam();
    for (int L : { 4, 16, 1024 })
    {
        // Pad factor 2 shows the window still has L values, not the transform length.
        auto fft = makeFFT(L, 2, c.type);
        std::vector<float> window(static_cast<size_t>(L));
        fft->tezfGetWindow(window.data());
        // Float evaluation of the formula: a few float epsilons, more for the cosine of
        // larger arguments.
        for (int i = 0; i < L; ++i)
            EXPECT_NEAR(window[static_cast<size_t>(i)], c.value(i, L), 2e-6)
                << "type " << c.type << " L " << L << " i " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FFTWindows, ::testing::ValuesIn(kWindowCases));

TEST(FFTWindows, SineAndHannHaveNoZeroSample)
{
    for (auto type : { kFftWindowSine, kFftWindowHann })
    {
        auto fft = makeFFT(4, 1, type);
        std::vector<float> window(4);
        fft->tezfGetWindow(window.data());
        for (float v : window)
            EXPECT_GT(v, 0.0f);
    }
}

struct InvalidCase
{
    int windowLength;
    int padFactor;
    int type;
};

class FFTInvalidSizes : public ::testing::TestWithParam<InvalidCase>
{
};

TEST_P(FFTInvalidSizes, GiveInvalidParamAndNoObject)
{
    const auto& c = GetParam();
    // A non-null value going in shows that a failed creation sets the handle to null.
    CtezfFFT_If* fft = reinterpret_cast<CtezfFFT_If*>(0x1);
    EXPECT_EQ(tezfFFTCreateInstance(fft, c.windowLength, c.padFactor, static_cast<_Fft_Windows_>(c.type)),
              tezDspError::kInvalidParamError);
    EXPECT_EQ(fft, nullptr);
}

// Refused cases: lengths 6 and 12 (not powers of two), 2, 0 and −4; pad factors 3, 0 and −2; a
// 2^20 by 2^20 request; and window types 8 and −1.
INSTANTIATE_TEST_SUITE_P(Cases, FFTInvalidSizes,
                         ::testing::Values(InvalidCase { 6, 1, 0 }, InvalidCase { 2, 1, 0 }, InvalidCase { 0, 1, 0 },
                                           InvalidCase { -4, 1, 0 }, InvalidCase { 12, 1, 0 }, InvalidCase { 4, 3, 0 },
                                           InvalidCase { 4, 0, 0 }, InvalidCase { 4, -2, 0 },
                                           InvalidCase { 1 << 20, 1 << 20, 0 }, InvalidCase { 8, 1, 8 },
                                           InvalidCase { 8, 1, -1 }));

TEST(FFT, DestroyRejectsNullAndNullsTheHandle)
{
    CtezfFFT_If* fft = nullptr;
    EXPECT_EQ(tezfFFTDestroyInstance(fft), tezDspError::kInvalidParamError);
    ASSERT_EQ(tezfFFTCreateInstance(fft, 8, 1, kFftWindowHann), 0);
    // A successful destroy returns 0 and also sets the caller's pointer to null.
    EXPECT_EQ(tezfFFTDestroyInstance(fft), 0);
    EXPECT_EQ(fft, nullptr);
}

TEST(FFT, Log2CountsBits)
{
    // Log2 rounds up: 4097 gives 13, 3 gives 2, and 1 gives 0.
    EXPECT_EQ(CtezfFFT_If::Log2(1), 0);
    EXPECT_EQ(CtezfFFT_If::Log2(4096), 12);
    EXPECT_EQ(CtezfFFT_If::Log2(4097), 13);
    EXPECT_EQ(CtezfFFT_If::Log2(3), 2);
}
}
