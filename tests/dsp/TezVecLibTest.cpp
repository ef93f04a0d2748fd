/*
 * Tests the vector math library by comparing each routine with a plain scalar loop or a std
 * function, bit for bit where the order of operations is fixed. Buffers are fenced with guard
 * values, so any write outside the range is caught. Parameterised suites run the binary and unary
 * real routines over lengths from negative up to past several register widths. Other tests cover
 * statistics, extremum search, phase wrapping, memory helpers and the packed complex layout. The
 * SSE2 variants, and the AVX2 variants where the processor has them, of FindMax and SumOfShifted
 * are checked against the portable ones. The dispatcher test reads the global routine pointers,
 * overwrites one of them and restores it.
 */
#include "dsp/tezVecLib.h"
#include "dsp/tezVecLib_Avx2.h"
#include "dsp/tezVecLib_Gen.h"
#include "dsp/tezVecLib_Sse2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// Filler for the cells around each buffer; guardsIntact compares against it exactly, so a stray
// write that stores any other value is caught.
constexpr float kGuard = -12345.678f;
constexpr int kGuardCount = 4;
// Negative and zero lengths must do nothing; the others fall below, on and just past multiples of
// 4 and 8, the float counts of SSE2 and AVX2 registers, and reach past 32.
const std::vector<int> kLengths { -3, 0, 1, 3, 7, 8, 9, 16, 33 };

// n values between guard values, so a write before or after the range shows up.
class GuardedBuffer
{
public:
    // A negative n is clamped to zero, which leaves only the 2 * kGuardCount guard cells; the same
    // seed always gives the same values, so every failure can be reproduced.
    GuardedBuffer(int n, unsigned seed, float low = -2.0f, float high = 2.0f)
        : n_(std::max(n, 0)), storage_(static_cast<size_t>(n_ + 2 * kGuardCount), kGuard)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> distribution(low, high);
        for (int i = 0; i < n_; ++i)
            data()[i] = distribution(random);
    }

    // Points past the leading guards, so element 0 is storage_[kGuardCount].
    float* data() { return storage_.data() + kGuardCount; }
    // Copies only the n_ payload values, never the guards; it is empty when n_ is 0.
    std::vector<float> values() const
    {
        return { storage_.begin() + kGuardCount, storage_.begin() + kGuardCount + n_ };
    }

    // Checks both guard runs from the outside in; kGuard is an ordinary finite value, so != is an
    // exact test.
    bool guardsIntact() const
    {
        for (int i = 0; i < kGuardCount; ++i)
            if (storage_[static_cast<size_t>(i)] != kGuard
                || storage_[storage_.size() - 1 - static_cast<size_t>(i)] != kGuard)
                return false;
        return true;
    }

private:
    int n_;
    std::vector<float> storage_;
};

// Reports the first index that differs, bit for bit.
::testing::AssertionResult sameFloats(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // A size mismatch is reported before any element is read, so the loop never indexes past the
    // shorter vector.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    // memcmp compares bit patterns, so -0 against +0 fails and identical NaNs pass, unlike ==.
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "index " << i << ": expected " << expected[i] << ", got " << actual[i];
    return ::testing::AssertionSuccess();
}

struct BinaryCase
{
    std::string name;
    // Address of the dispatched global function pointer, not of a routine, so each call goes
    // through whatever routine that pointer holds at that moment.
    tezfRealVecVec_I_t* routine;
    // Scalar operation applied as reference(a[i], b[i]); the result replaces a[i], as the routine
    // does in place.
    std::function<float(float, float)> reference;
};

class VecVecRoutines : public ::testing::TestWithParam<BinaryCase>
{
};

TEST_P(VecVecRoutines, MatchPlainLoopAndStayInsideTheBuffer)
{
    const auto& c = GetParam();
    for (int n : kLengths)
    {
        // Seeds depend on n, so each length gets its own data; adding 3 keeps the value
        // non-negative for the smallest length, -3, which gives seeds 1 and 100. b lies in [0.5,
        // 2), so Div never divides by zero or a tiny value.
        GuardedBuffer a(n, 1u + static_cast<unsigned>(n + 3)), b(n, 100u + static_cast<unsigned>(n + 3), 0.5f, 2.0f);
        auto expected = a.values();
        const auto bValues = b.values();
        // For a negative n, values() is empty, so expected stays empty and the routine must write
        // nothing.
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = c.reference(expected[i], bValues[i]);

        (*c.routine)(a.data(), b.data(), n);

        EXPECT_TRUE(sameFloats(expected, a.values())) << c.name << " n=" << n;
        // b is the source operand and must come back unchanged.
        EXPECT_TRUE(sameFloats(bValues, b.values())) << c.name << " changed its source, n=" << n;
        EXPECT_TRUE(a.guardsIntact() && b.guardsIntact()) << c.name << " n=" << n;
    }
}

TEST_P(VecVecRoutines, InPlaceOnItselfAndOverlappingActLikeTheScalarLoop)
{
    const auto& c = GetParam();
    // With a and b being the same pointer, every element becomes reference(v, v): Sub gives 0, Add
    // doubles it.
    GuardedBuffer same(17, 7u, 0.5f, 2.0f);
    auto expectedSame = same.values();
    for (auto& v : expectedSame)
        v = c.reference(v, v);
    (*c.routine)(same.data(), same.data(), 17);
    EXPECT_TRUE(sameFloats(expectedSame, same.values())) << c.name;

    // Destination one element behind the source: each step sees the previous result.
    GuardedBuffer overlap(18, 8u, 0.5f, 2.0f);
    auto expectedOverlap = overlap.values();
    // Each destination element i combines with element i - 1, which has already been updated, so
    // the expected values are built strictly in index order; a routine that loaded several sources
    // before storing its results would not match.
    for (size_t i = 1; i < expectedOverlap.size(); ++i)
        expectedOverlap[i] = c.reference(expectedOverlap[i], expectedOverlap[i - 1]);
    (*c.routine)(overlap.data() + 1, overlap.data(), 17);
    EXPECT_TRUE(sameFloats(expectedOverlap, overlap.values())) << c.name;
    EXPECT_TRUE(overlap.guardsIntact());
}

// The MaxVec reference keeps a when a and b are equal. The last lambda names each instance after
// its case, so a failure shows which routine broke.
INSTANTIATE_TEST_SUITE_P(Real, VecVecRoutines,
                         ::testing::Values(BinaryCase { "Add", &tezfRealAdd_I, [](float a, float b) { return a + b; } },
                                           BinaryCase { "Sub", &tezfRealSub_I, [](float a, float b) { return a - b; } },
                                           BinaryCase { "Mul", &tezfRealMul_I, [](float a, float b) { return a * b; } },
                                           BinaryCase { "Div", &tezfRealDiv_I, [](float a, float b) { return a / b; } },
                                           BinaryCase { "MaxVec", &tezfRealMaxVec,
                                                        [](float a, float b) { return a < b ? b : a; } }),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

struct UnaryCase
{
    std::string name;
    // Wraps the library call with its fixed arguments, so every case is called with just a buffer
    // and a length.
    std::function<void(float*, int)> routine;
    std::function<float(float)> reference;
    // Range of the random input, chosen so the reference is defined: Sqrt gets only non-negative
    // values, and Exp stays within [-5, 5].
    float low, high;
};

class UnaryRoutines : public ::testing::TestWithParam<UnaryCase>
{
};

TEST_P(UnaryRoutines, MatchPlainLoopAndStayInsideTheBuffer)
{
    const auto& c = GetParam();
    for (int n : kLengths)
    {
        GuardedBuffer a(n, 300u + static_cast<unsigned>(n + 3), c.low, c.high);
        auto expected = a.values();
        for (auto& v : expected)
            v = c.reference(v);
        // The routine works in place on a, and its result must equal the std function bit for bit,
        // Exp and Ln included.
        c.routine(a.data(), n);
        EXPECT_TRUE(sameFloats(expected, a.values())) << c.name << " n=" << n;
        EXPECT_TRUE(a.guardsIntact()) << c.name << " n=" << n;
    }
}

// LnWithFloor replaces values below 0.5 with 1e-3 before taking the logarithm, so an input of -1
// gives log(1e-3), not NaN. LThresh replaces values below 0 with -7, and HThresh replaces values
// above 0.5 with 9.
INSTANTIATE_TEST_SUITE_P(
    Real, UnaryRoutines,
    ::testing::Values(
        UnaryCase { "AddC", [](float* a, int n) { tezfRealAddC_I(a, 0.25f, n); }, [](float v) { return v + 0.25f; }, -2,
                    2 },
        UnaryCase { "MulC", [](float* a, int n) { tezfRealMulC_I(a, -1.5f, n); }, [](float v) { return v * -1.5f; }, -2,
                    2 },
        UnaryCase { "Abs", [](float* a, int n) { tezfRealAbs_I(a, n); }, [](float v) { return std::fabs(v); }, -2, 2 },
        UnaryCase { "Exp", [](float* a, int n) { tezfRealExp_I(a, n); }, [](float v) { return std::exp(v); }, -5, 5 },
        UnaryCase { "Sqrt", [](float* a, int n) { tezfRealSqrt_I(a, n); }, [](float v) { return std::sqrt(v); }, 0, 9 },
        UnaryCase { "LnWithFloor", [](float* a, int n) { tezfRealLn_I(a, n, 0.5f, 1e-3f); },
                    [](float v) { return std::log(v < 0.5f ? 1e-3f : v); }, -1, 3 },
        UnaryCase { "LThresh", [](float* a, int n) { tezfRealLThresh_I(a, n, 0.0f, -7.0f); },
                    [](float v) { return v < 0.0f ? -7.0f : v; }, -2, 2 },
        UnaryCase { "HThresh", [](float* a, int n) { tezfRealHThresh_I(a, n, 0.5f, 9.0f); },
                    [](float v) { return v > 0.5f ? 9.0f : v; }, -2, 2 }),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(TezVecLibThresholds, LowThresholdAtZeroLeavesZeroItselfAlone)
{
    float x[] = { -1.0f, 0.0f, -0.0f, 2.0f, -1e-30f };
    // Threshold and replacement are both 0: -1 and -1e-30 become 0, while 0 and 2 stay.
    tezfRealLThresh_I(x, 5, 0.0f, 0.0f);
    EXPECT_EQ(x[0], 0.0f);
    // -0 < 0 is false, so -0 is not replaced and keeps its sign bit.
    EXPECT_TRUE(std::signbit(x[2])) << "-0 is not below 0 and stays as it is";
    EXPECT_EQ(x[3], 2.0f);
    EXPECT_EQ(x[4], 0.0f);
}

TEST(TezVecLibMac, AddsProductsInPlace)
{
    for (int n : kLengths)
    {
        GuardedBuffer a(n, 11u), b(n, 12u), w(n, 13u);
        auto expected = a.values();
        const auto bv = b.values(), wv = w.values();
        // Per element a[i] + b[i] * w[i]; only a is written, and b and w are inputs.
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] += bv[i] * wv[i];
        tezfRealMac_I(a.data(), b.data(), w.data(), n);
        EXPECT_TRUE(sameFloats(expected, a.values())) << "n=" << n;
        EXPECT_TRUE(a.guardsIntact());
    }
}

TEST(TezVecLibSinCos, GivesSineAndCosineOfEachValue)
{
    // s and c start with random data, so a skipped element shows up as a mismatch; x spans [-10,
    // 10], more than a turn on each side.
    GuardedBuffer x(9, 21u, -10.0f, 10.0f), s(9, 22u), c(9, 23u);
    tezfRealSinCos(s.data(), c.data(), x.data(), 9);
    const auto xv = x.values(), sv = s.values(), cv = c.values();
    for (size_t i = 0; i < xv.size(); ++i)
    {
        // Exact equality: the routine must give the same float as std::sin and std::cos of the
        // float input.
        EXPECT_EQ(sv[i], std::sin(xv[i]));
        EXPECT_EQ(cv[i], std::cos(xv[i]));
    }
    EXPECT_TRUE(s.guardsIntact() && c.guardsIntact());
}

// The sums are defined in index order, so the results must equal a plain loop bit for bit.
TEST(TezVecLibStatistics, SumsInIndexOrder)
{
    for (int n : kLengths)
    {
        // Lengths below 2 are skipped because the standard deviation divides by n - 1, which is
        // zero for n = 1.
        if (n < 2)
            continue;
        // Values up to 1000 in magnitude make the sums sensitive to order, so a sum taken in any
        // other order would fail the exact checks below.
        GuardedBuffer x(n, 31u, -1000.0f, 1000.0f), y(n, 32u);
        const auto xv = x.values(), yv = y.values();
        float sum = 0.0f, squares = 0.0f, dot = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            sum += xv[static_cast<size_t>(i)];
            squares += xv[static_cast<size_t>(i)] * xv[static_cast<size_t>(i)];
            dot += xv[static_cast<size_t>(i)] * yv[static_cast<size_t>(i)];
        }
        // Deviations are taken from this rounded float mean, in index order, as the routine must
        // take them.
        const float mean = sum / static_cast<float>(n);
        float deviations = 0.0f;
        for (float v : xv)
            deviations += (v - mean) * (v - mean);

        float out = 0.0f;
        tezfRealCalcMean(x.data(), &out, n);
        EXPECT_EQ(out, mean) << "n=" << n;
        tezfRealCalcStd(x.data(), &out, n);
        // Sample standard deviation: n = 7 divides by 6.
        EXPECT_EQ(out, std::sqrt(deviations / static_cast<float>(n - 1))) << "n=" << n;
        tezfRealCalcRMS(x.data(), &out, n);
        EXPECT_EQ(out, std::sqrt(squares / static_cast<float>(n))) << "n=" << n;
        tezfRealDotProduct(x.data(), y.data(), &out, n);
        EXPECT_EQ(out, dot) << "n=" << n;
    }
}

TEST(TezVecLibStatistics, KnownValues)
{
    const float x[] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float out = 0.0f;
    // For 1..4 the mean is 2.5 and the squared deviations are 2.25 + 0.25 + 0.25 + 2.25 = 5,
    // divided by 3; the squares add to 30, and 30 / 4 = 7.5 for the RMS.
    tezfRealCalcStd(x, &out, 4);
    EXPECT_FLOAT_EQ(out, std::sqrt(5.0f / 3.0f));
    tezfRealCalcMean(x, &out, 4);
    EXPECT_EQ(out, 2.5f);
    tezfRealCalcRMS(x, &out, 4);
    EXPECT_FLOAT_EQ(out, std::sqrt(7.5f));
}

TEST(TezVecLibStatistics, EmptyInputLeavesTheResultAlone)
{
    const float x[] = { 1.0f };
    // Zero and negative lengths must leave *out as it was, so 42 stays 42 through all four calls.
    for (int n : { 0, -1 })
    {
        float out = 42.0f;
        tezfRealCalcMean(x, &out, n);
        tezfRealCalcStd(x, &out, n);
        tezfRealCalcRMS(x, &out, n);
        tezfRealDotProduct(x, x, &out, n);
        EXPECT_EQ(out, 42.0f);
    }
}

// Input with the expected maximum and minimum and the index at which each is reported.
struct ExtremumCase
{
    std::vector<float> values;
    float max;
    int maxIdx;
    float min;
    int minIdx;
};

class Extremum : public ::testing::TestWithParam<ExtremumCase>
{
};

TEST_P(Extremum, MaxTakesTheLaterAndMinTheEarlierOfEqualValues)
{
    const auto& c = GetParam();
    float value = 0.0f;
    // -5 is no valid index, so a routine that never writes the index is caught.
    int index = -5;
    tezfRealFindMax(c.values.data(), &value, &index, static_cast<int>(c.values.size()));
    EXPECT_EQ(value, c.max);
    EXPECT_EQ(index, c.maxIdx);
    index = -5;
    tezfRealFindMin(c.values.data(), &value, &index, static_cast<int>(c.values.size()));
    EXPECT_EQ(value, c.min);
    EXPECT_EQ(index, c.minIdx);
}

// Empty input gives -1e37 at index 0 as the maximum and 1e37 at index 0 as the minimum, the scan's
// starting values, so { -2e37, -3e37 } still reports -1e37 at 0 as its maximum. For ties, { 2, 2,
// 2, 2 } gives index 3 for the maximum and 0 for the minimum; { 5, -1, 4, -1, 5, 0 } gives 5 at 4
// and -1 at 1.
INSTANTIATE_TEST_SUITE_P(Cases, Extremum,
                         ::testing::Values(ExtremumCase { {}, -1e37f, 0, 1e37f, 0 },
                                           ExtremumCase { { 1, 3, 3 }, 3, 2, 1, 0 },
                                           ExtremumCase { { 2, 2, 2, 2 }, 2, 3, 2, 0 },
                                           ExtremumCase { { 5, -1, 4, -1, 5, 0 }, 5, 4, -1, 1 },
                                           ExtremumCase { { -2e37f, -3e37f }, -1e37f, 0, -3e37f, 1 },
                                           ExtremumCase { { 0.5f }, 0.5f, 0, 0.5f, 0 }));

TEST(TezVecLibPrincArg, WrapsIntoMinusPiToPi)
{
    const float pi = 3.1415927f;
    // 200 values in [-40, 40], about six turns each way.
    GuardedBuffer x(200, 41u, -40.0f, 40.0f);
    std::vector<float> out(200);
    tezfPrincArg(out.data(), x.data(), 200);
    const auto xv = x.values();
    for (size_t i = 0; i < xv.size(); ++i)
    {
        // The result lies in (-pi, pi], with 1e-5 of slack for the float rounding of pi.
        EXPECT_GT(out[i], -pi - 1e-5f);
        EXPECT_LE(out[i], pi + 1e-5f);
        // Same angle: the difference is a whole number of turns (float rounding of |x| <= 40).
        const double turns = (static_cast<double>(xv[i]) - out[i]) / (2.0 * M_PI);
        EXPECT_NEAR(turns, std::round(turns), 1e-5) << xv[i];
    }
    // Float pi and its multiples: 0 and pi stay as they are, -pi becomes +pi, and 2 * pi wraps to
    // within 1e-6 of 0.
    const float exact[] = { 0.0f, pi, -pi, 2.0f * pi };
    float wrapped[4];
    tezfPrincArg(wrapped, exact, 4);
    EXPECT_EQ(wrapped[0], 0.0f);
    EXPECT_EQ(wrapped[1], pi);
    EXPECT_EQ(wrapped[2], pi) << "-pi maps to +pi: the range is open below";
    EXPECT_NEAR(wrapped[3], 0.0f, 1e-6f);
}

TEST(TezVecLibMemory, MallocFreeAndSetZero)
{
    // 33 floats, an odd count that is no multiple of a register width.
    float* p = tezfMalloc(33);
    ASSERT_NE(p, nullptr);
    // The start must be at least 8-byte aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    for (int i = 0; i < 33; ++i)
        p[i] = 1.0f;
    // Zeroes p[1] to p[31]; p[0] and p[32] must keep 1.0, which shows that neither end is overrun.
    tezfSetZero(p + 1, 31);
    EXPECT_EQ(p[0], 1.0f);
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(p[i], 0.0f);
    EXPECT_EQ(p[32], 1.0f);
    // A length of 0 writes nothing.
    tezfSetZero(p, 0);
    EXPECT_EQ(p[0], 1.0f);
    tezfFree(p);
    // tezfFree also sets the caller's pointer to null.
    EXPECT_EQ(p, nullptr);
    // A negative count throws std::bad_alloc instead of returning null.
    EXPECT_THROW(tezfMalloc(-1), std::bad_alloc);
}

// Packed spectra of N = 8 (n = 4): [DC, Nyquist, re1, im1, re2, im2, re3, im3].
TEST(TezVecLibComplex, MagnitudeLeavesOutTheNyquistValue)
{
    // Bin 1 (3, 4) has magnitude 5, bin 2 (0, 0) gives 0 and bin 3 (5, 12) gives 13; out[0] gets
    // the magnitude of DC, and the Nyquist value 9 appears in no output.
    const float packed[] = { 2, 9, 3, 4, 0, 0, 5, 12 };
    float out[6] = { -1, -1, -1, -1, -1, -1 };
    tezfCompAbs(out, packed, 4);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 5.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 13.0f);
    // Only n = 4 outputs are written, so out[4] keeps its -1.
    EXPECT_EQ(out[4], -1.0f);
    // With n = 1 only the DC value is read, and its magnitude drops the sign.
    const float negativeDc[] = { -2, 9 };
    tezfCompAbs(out, negativeDc, 1);
    EXPECT_EQ(out[0], 2.0f);
}

TEST(TezVecLibComplex, PhaseFollowsAtan2InEveryQuadrant)
{
    const float pi = 3.1415927f;
    // DC 3 has phase 0; bins 1 to 8 cover all four quadrants, both axes and the origin, where (0,
    // 0) must give 0 and (-4, 0) must give pi.
    const float packed[] = { 3, 9, 1, 1, -1, 1, -1, -1, 1, -1, 0, 2, 0, -2, 0, 0, -4, 0 };
    const float expected[] = { 0, pi / 4, 3 * pi / 4, -3 * pi / 4, -pi / 4, pi / 2, -pi / 2, 0, pi };
    float out[9];
    tezfCompPhase(out, packed, 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-6f) << "bin " << k;

    // A negative real DC value has phase pi.
    const float negativeDc[] = { -3, 9 };
    tezfCompPhase(out, negativeDc, 1);
    EXPECT_EQ(out[0], pi);
}

TEST(TezVecLibComplex, MultiplyAccumulateDivideConjugate)
{
    const int n = 8;
    // b lies in [0.5, 2), so the division below stays well conditioned.
    GuardedBuffer a(2 * n, 51u), b(2 * n, 52u, 0.5f, 2.0f), acc(2 * n, 53u);
    const auto av = a.values(), bv = b.values(), accv = acc.values();
    std::vector<float> product(av), accumulated(accv);
    // Slots 0 and 1 hold DC and Nyquist, both real, so they are multiplied element by element.
    // From bin 1 on, pairs multiply as complex numbers: (ar + i ai)(br + i bi) = (ar br - ai bi) +
    // i (ar bi + ai br).
    product[0] = av[0] * bv[0];
    product[1] = av[1] * bv[1];
    accumulated[0] += av[0] * bv[0];
    accumulated[1] += av[1] * bv[1];
    for (int k = 1; k < n; ++k)
    {
        const size_t r = static_cast<size_t>(2 * k), i = r + 1;
        product[r] = av[r] * bv[r] - av[i] * bv[i];
        product[i] = av[r] * bv[i] + av[i] * bv[r];
        accumulated[r] += av[r] * bv[r] - av[i] * bv[i];
        accumulated[i] += av[r] * bv[i] + av[i] * bv[r];
    }

    // Mac adds a * b into acc and leaves a alone, so a still holds its original values for Mul.
    tezfCompMac_I(acc.data(), a.data(), b.data(), n);
    EXPECT_TRUE(sameFloats(accumulated, acc.values()));
    // Mul overwrites a with the product, which Div then divides by b.
    tezfCompMul_I(a.data(), b.data(), n);
    EXPECT_TRUE(sameFloats(product, a.values()));

    // Dividing the product by b gives a back (up to rounding of two operations).
    tezfCompDiv_I(a.data(), b.data(), n);
    const auto quotient = a.values();
    for (size_t i = 0; i < av.size(); ++i)
        EXPECT_NEAR(quotient[i], av[i], 1e-5f) << i;

    std::vector<float> conjugate(quotient);
    // From index 3 on, every imaginary part is negated; index 1, the Nyquist value, is real and
    // keeps its sign.
    for (size_t i = 3; i < conjugate.size(); i += 2)
        conjugate[i] = -conjugate[i];
    // The length here is 2 * n, a count of floats, unlike the bin count n that Mac, Mul and Div
    // take.
    tezfCompConj_I(a.data(), 2 * n);
    EXPECT_TRUE(sameFloats(conjugate, a.values()));
    EXPECT_TRUE(a.guardsIntact() && b.guardsIntact() && acc.guardsIntact());
}

TEST(TezVecLibComplex, ShortAndEmptyInputsTouchNothing)
{
    // Four floats: DC, Nyquist and one complex bin.
    GuardedBuffer a(4, 61u), b(4, 62u);
    const auto before = a.values();
    // Two floats are only DC and Nyquist, both real, so conjugation changes nothing.
    tezfCompConj_I(a.data(), 2);
    // Zero and negative bin counts below must leave a untouched as well.
    tezfCompMul_I(a.data(), b.data(), 0);
    tezfCompDiv_I(a.data(), b.data(), -1);
    tezfCompAdd_I(a.data(), b.data(), 0);
    tezfCompAbs(a.data(), b.data(), 0);
    tezfCompPhase(a.data(), b.data(), 0);
    EXPECT_TRUE(sameFloats(before, a.values()));
    EXPECT_TRUE(a.guardsIntact());

    // Add works element by element on all 2 * n floats, DC and Nyquist included.
    tezfCompAdd_I(a.data(), b.data(), 2);
    const auto bv = b.values();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(a.values()[i], before[i] + bv[i]);
}

TEST(TezVecLibComplex, MergeAndSplitAreInverse)
{
    const int N = 16;
    // For N = 16: 9 real parts (DC to Nyquist), 7 imaginary parts (bins 1 to 7) and 16 packed
    // floats.
    GuardedBuffer re(N / 2 + 1, 71u), im(N / 2 - 1, 72u), packed(N, 73u);
    tezfCompMergeReIm(packed.data(), re.data(), im.data(), N);
    const auto p = packed.values(), rv = re.values(), iv = im.values();
    // Packed layout: p[0] is DC, p[1] is the Nyquist value re[8], then p[2k] = re[k] and p[2k+1] =
    // im[k-1]; k = 3 puts re[3] at p[6] and im[2] at p[7].
    EXPECT_EQ(p[0], rv[0]);
    EXPECT_EQ(p[1], rv[N / 2]);
    for (int k = 1; k < N / 2; ++k)
    {
        EXPECT_EQ(p[static_cast<size_t>(2 * k)], rv[static_cast<size_t>(k)]);
        EXPECT_EQ(p[static_cast<size_t>(2 * k + 1)], iv[static_cast<size_t>(k - 1)]);
    }
    // Fresh buffers with other seeds, so only values split out of packed can match.
    GuardedBuffer re2(N / 2 + 1, 74u), im2(N / 2 - 1, 75u);
    tezfCompSplitReIm(re2.data(), im2.data(), packed.data(), N);
    EXPECT_TRUE(sameFloats(rv, re2.values()));
    EXPECT_TRUE(sameFloats(iv, im2.values()));
    EXPECT_TRUE(re2.guardsIntact() && im2.guardsIntact() && packed.guardsIntact());
}

// The vector variants this processor runs, by name, beside the portable reference.
struct Variant
{
    // Label used in failure messages.
    const char* name;
    tezfRealFindMax_t findMax;
    tezfRealSumOfShifted_t sumOfShifted;
};

// SSE2 is always listed; AVX2 is added only when the build includes it and the processor reports
// it at run time, so no test calls an instruction set the machine lacks.
std::vector<Variant> vectorVariants()
{
    std::vector<Variant> variants { { "sse2", tezfRealFindMax_Sse2, tezfRealSumOfShifted_Sse2 } };
#if defined(TEZ_VECLIB_HAS_AVX2)
    // Fills in the processor feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        variants.push_back({ "avx2", tezfRealFindMax_Avx2, tezfRealSumOfShifted_Avx2 });
#endif
    return variants;
}

TEST(TezVecLibSumOfShifted, EachTermStopsAtItsOwnEnd)
{
    const std::vector<float> x { 1, 2, 3, 4, 5, 6 };
    const std::vector<int> offsets { 0, 2, 1 };
    const std::vector<float> weights { 1.0f, 10.0f, 100.0f };
    const std::vector<int> ends { 4, 2, -1 };
    GuardedBuffer out(4, 1);
    // Traced: term 0 (offset 0, weight 1, end 4) adds x[0..3] = 1, 2, 3, 4; term 1 (offset 2,
    // weight 10, end 2) adds 10 * x[2] = 30 and 10 * x[3] = 40 to the first two; term 2 ends at -1
    // and adds nothing. out starts with random data, so the result also shows that the output is
    // overwritten, not added to.
    tezfRealSumOfShifted_Gen(out.data(), x.data(), offsets.data(), weights.data(), ends.data(), 3, 4);
    EXPECT_TRUE(sameFloats({ 1 + 30, 2 + 40, 3, 4 }, out.values()));
    EXPECT_TRUE(out.guardsIntact());
}

struct ShiftedCase
{
    int n;
    std::vector<int> offsets;
    std::vector<int> ends;
};

class SumOfShiftedVariants : public ::testing::TestWithParam<ShiftedCase>
{
};

// Every variant against the portable routine, bit for bit, reading only what the terms reach.
TEST_P(SumOfShiftedVariants, MatchThePortableRoutineBitForBit)
{
    const auto& c = GetParam();
    // reach is one past the last x index any term reads, min(end, n) + offset; n = 0 with offsets
    // { 0, 3 } gives 3. A negative end gives a smaller value, and reach never drops below 0.
    const int numTerms = static_cast<int>(c.offsets.size());
    int reach = 0;
    for (int t = 0; t < numTerms; ++t)
        reach = std::max(reach, std::min(c.ends[(size_t) t], c.n) + c.offsets[(size_t) t]);
    // Values of all signs and sizes, a -0 among them: a sum must keep its sign of zero.
    GuardedBuffer x(reach, 7, -1e3f, 1e3f);
    // Puts the -0 at index 2 whenever x has that many elements.
    if (reach > 2)
        x.data()[2] = -0.0f;
    std::vector<float> weights;
    for (int t = 0; t < numTerms; ++t)
        weights.push_back(t % 3 == 2 ? -0.0f : 1.0f / static_cast<float>(t + 1));

    // Expected and actual outputs start from different random data, so each variant must write
    // every output element.
    GuardedBuffer expected(c.n, 3);
    tezfRealSumOfShifted_Gen(expected.data(), x.data(), c.offsets.data(), weights.data(), c.ends.data(), numTerms, c.n);
    for (const auto& variant : vectorVariants())
    {
        GuardedBuffer actual(c.n, 5);
        variant.sumOfShifted(actual.data(), x.data(), c.offsets.data(), weights.data(), c.ends.data(), numTerms, c.n);
        EXPECT_TRUE(sameFloats(expected.values(), actual.values())) << variant.name << " n=" << c.n;
        EXPECT_TRUE(actual.guardsIntact()) << variant.name;
    }
    EXPECT_TRUE(x.guardsIntact());
}

// Cases include n = 0 and 1, ends below zero, past n and out of order, and lengths around register
// widths; with no terms at all (n = 40), the variants must still leave the same output as the
// portable routine.
INSTANTIATE_TEST_SUITE_P(Cases, SumOfShiftedVariants,
                         ::testing::Values(ShiftedCase { 0, { 0, 3 }, { 5, 5 } }, ShiftedCase { 1, { 0 }, { 1 } },
                                           ShiftedCase { 7, { 0, 1, 2 }, { 7, 6, 5 } },
                                           // Short outputs held in registers: ends inside a vector,
                                           // in any order, past the output.
                                           ShiftedCase { 16, { 0, 5, 9, 3 }, { 16, 11, 3, 8 } },
                                           ShiftedCase { 13, { 0, 2, 4, 1 }, { 2, 13, 9, 20 } },
                                           // The harmonic sieve's shape: 256 bins, partials falling off the top.
                                           ShiftedCase { 256,
                                                         { 0, 36, 57, 72, 84, 93, 101, 108, 114, 120 },
                                                         { 256, 220, 199, 184, 172, 163, 155, 148, 142, 136 } },
                                           // Ends past n, below zero, rising again, inside a vector.
                                           ShiftedCase { 193, { 0, 5, 9, 2 }, { 400, -3, 37, 190 } },
                                           ShiftedCase { 33, { 1, 0, 4 }, { 9, 33, 17 } }, ShiftedCase { 40, {}, {} },
                                           // Every term over the whole output (a filter's taps):
                                           // blocks of four vectors, single vectors, a tail.
                                           ShiftedCase { 128, { 0, 5, 130, 2 }, { 128, 128, 128, 200 } },
                                           ShiftedCase { 45, { 3, 0, 9, 1, 7 }, { 45, 45, 50, 45, 46 } },
                                           // The spectral whitening's window: 19 taps over 238 positions.
                                           ShiftedCase {
                                               238,
                                               { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 },
                                               std::vector<int>(19, 238) }));

TEST(TezVecLibFindMax, VectorVariantsMatchThePortableScan)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Empty and single-value input, and values around -1e37, the portable scan's starting value.
    std::vector<std::vector<float>> cases { {}, { 0.5f }, { -2e37f, -3e37f }, { -1e37f, -2e37f, -1e37f } };
    // Ties, the later wins; +0 and -0 tie; NaNs never win; the maximum in every lane and the tail.
    std::vector<float> ties(37, 1.0f);
    cases.push_back(ties);
    std::vector<float> zeros(19, 0.0f);
    // -0 at 4 and 11 ties with +0, so the variants must agree with the portable scan on the
    // winning index and on the sign of the zero reported.
    zeros[4] = -0.0f;
    zeros[11] = -0.0f;
    cases.push_back(zeros);
    std::vector<float> withNan(29, -1.0f);
    // NaNs at 3 and 28 around the largest finite value, 2, at 20.
    withNan[3] = nan;
    withNan[20] = 2.0f;
    withNan[28] = nan;
    cases.push_back(withNan);
    // A single 3.0 placed at every position of lengths 9, 16 and 33 moves the maximum through each
    // lane and the tail.
    for (int n : { 9, 16, 33 })
        for (int at = 0; at < n; ++at)
        {
            std::vector<float> values(static_cast<size_t>(n), 0.25f);
            values[(size_t) at] = 3.0f;
            cases.push_back(values);
        }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> distribution(-5.0f, 5.0f);
    // Random data of lengths just below, at and just past 256.
    for (int n : { 255, 256, 257 })
    {
        std::vector<float> values(static_cast<size_t>(n));
        for (auto& v : values)
            v = distribution(random);
        cases.push_back(values);
    }

    for (const auto& values : cases)
    {
        const int n = static_cast<int>(values.size());
        float expectedValue = 0.0f;
        int expectedIndex = -5;
        tezfRealFindMax_Gen(values.data(), &expectedValue, &expectedIndex, n);
        for (const auto& variant : vectorVariants())
        {
            float value = 0.0f;
            int index = -5;
            variant.findMax(values.data(), &value, &index, n);
            EXPECT_EQ(index, expectedIndex) << variant.name << " n=" << n;
            // Bitwise, so a variant reporting -0 where the portable scan reports +0 fails.
            EXPECT_TRUE(sameFloats({ expectedValue }, { value })) << variant.name << " n=" << n;
        }
    }
}

TEST(TezVecLibDispatcher, SelectsTheWidestVariantOnceAndForAll)
{
    // Called again with -1; the choice made at start-up must hold.
    tezVecLibDispatcher(-1);
    // Chosen before main: the variant this processor runs.
#if defined(__x86_64__)
    __builtin_cpu_init();
    // Follows the processor's features: 2 with AVX2, 1 with only SSE2 on x86-64, 0 elsewhere.
    const int widest = __builtin_cpu_supports("avx2") ? 2 : 1;
#else
    const int widest = 0;
#endif
    EXPECT_EQ(tezVecLibGetCPUType(), widest);
    // On x86-64 the expected pointer is the last entry of vectorVariants: AVX2 where it is
    // supported, SSE2 otherwise.
    const auto expectedMax = widest == 0 ? tezfRealFindMax_Gen : vectorVariants().back().findMax;
    EXPECT_EQ(tezfRealFindMax, expectedMax);
    // Routines without a vector variant stay portable.
    EXPECT_EQ(tezfRealAdd_I, &tezfRealAdd_I_Gen);
    EXPECT_EQ(tezfCompAbs, &tezfCompAbs_Gen);
    // Interleaved layout: bin k's real part is at 2k and its imaginary part at 2k + 1, 6 and 7 for
    // k = 3; the second argument does not change them.
    EXPECT_EQ(tezReIdx(3, 8), 6);
    EXPECT_EQ(tezImIdx(3, 8), 7);

    // Overwritten so a reassignment by the second dispatcher call would show, and restored below
    // so later tests see the portable Add again.
    tezfRealAdd_I = &tezfRealSub_I_Gen;
    tezVecLibDispatcher(10);
    EXPECT_EQ(tezfRealAdd_I, &tezfRealSub_I_Gen) << "a second call must change nothing";
    tezfRealAdd_I = &tezfRealAdd_I_Gen;
    EXPECT_EQ(tezVecLibGetCPUType(), widest);
}

TEST(TezVecLibInfo, VersionAndBuildDate)
{
    EXPECT_EQ(tezVecLibGetVersion(kVecLibVersionMajor), 3);
    EXPECT_EQ(tezVecLibGetVersion(kVecLibVersionMinor), 1);
    EXPECT_EQ(tezVecLibGetVersion(kVecLibVersionPatch), 6);
    EXPECT_EQ(tezVecLibGetVersion(kVecLibVersionBuild), 27522);
    // A selector outside the named values gives the same number as the major one.
    EXPECT_EQ(tezVecLibGetVersion(static_cast<tezVecLibVersion_t>(17)), 3);
    EXPECT_STREQ(tezVecLibGetBuildDate(), "Dec 16 2021");
    // Separate layout: the real part at k and the imaginary part at k + n, 3 and 11 for k = 3, n =
    // 8.
    EXPECT_EQ(tezReIdxSeparate(3, 8), 3);
    EXPECT_EQ(tezImIdxSeparate(3, 8), 11);
}
}
