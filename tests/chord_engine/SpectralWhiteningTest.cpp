/*
 * Tests the whitening of a 256-bin spectrum, which subtracts a Hamming-weighted local mean from
 * each bin, clips negative results to zero and divides by the local standard deviation taken with
 * the same window. init fixes the bin count and the window once, and process then maps an input
 * vector to an output vector, which may be the same vector. The last test rebuilds the computation
 * step by step in straightforwardWhitening and requires results identical bit for bit.
 */
#include "chord_engine/SpectralWhitening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST(SpectralWhitening, HammingWindowOfHalfAnOctave)
{
    SpectralWhitening whitening;
    ASSERT_TRUE(whitening.init(256, 0.5f, 3));
    // Half an octave at three bins per semitone is 6 × 3 = 18 bins, and one more gives an odd
    // window of 19 with its center at index 9.
    ASSERT_EQ(whitening.getWindowLength(), 19);
    const auto& window = whitening.getWindow();
    // A Hamming window ends at 0.54 − 0.46 = 0.08 and peaks at 1 in the middle.
    EXPECT_NEAR(window[0], 0.08f, 1e-6f);
    EXPECT_NEAR(window[18], 0.08f, 1e-6f);
    EXPECT_EQ(window[9], 1.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(window[i], window[18 - i]);
}

TEST(SpectralWhitening, ConstantSpectrumIsRemovedExceptAtTheTopEdge)
{
    SpectralWhitening whitening;
    whitening.init(256, 0.5f, 3);
    Vector<float> in(256), out(256);
    in.fill(3.0f);
    whitening.process(out, in);

    // Where the whole window lies inside, the mean is the constant itself (up to
    // float rounding of the window sum); the last 9 bins copy a mean taken
    // without the window's last tap, which is smaller, so something remains there.
    for (int i = 0; i < 256 - 9; ++i)
        EXPECT_NEAR(out[i], 0.0f, 1e-3f) << "bin " << i;
    for (int i = 256 - 9; i < 256; ++i)
        EXPECT_GT(out[i], 0.0f) << "bin " << i;
}

TEST(SpectralWhitening, PeakStandsOutAndNothingIsNegative)
{
    SpectralWhitening whitening;
    whitening.init(256, 0.5f, 3);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(0.9f, 1.1f);
    Vector<float> in(256), out(256);
    for (int i = 0; i < 256; ++i)
        in[i] = noise(random) * (100.0f / float(i + 10)); // falling envelope
    in[60] += 5.0f;
    in[200] += 0.5f;
    whitening.process(out, in);

    // Negative differences from the local mean are clipped to zero, so no bin can go below zero.
    for (int i = 0; i < 256; ++i)
        EXPECT_GE(out[i], 0.0f);
    // The weak high peak counts comparably to the strong low one after whitening.
    EXPECT_GT(out[200], 0.25f * out[60]);
    // Bins 190 to 210 cover the nine-bin half-window on each side of bin 200 and one bin more.
    for (int i = 190; i < 211; ++i)
    {
        if (i != 200)
        {
            EXPECT_LT(out[i], out[200]) << "bin " << i;
        }
    }
}

TEST(SpectralWhitening, InPlaceEqualsSeparateOutput)
{
    SpectralWhitening whitening;
    whitening.init(256, 0.5f, 3);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 2.0f);
    Vector<float> in(256), out(256);
    for (auto& v : in)
        v = value(random);
    whitening.process(out, in);
    // Passing the input as the output must not change the result, so process cannot overwrite
    // values it still needs.
    whitening.process(in, in);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(in[i], out[i]);
}

namespace
{
// The whitening written as defined: sliding sums per position, the full
// window's sum at the edges, edge statistics copied from positions H and N-H.
void straightforwardWhitening(const Vector<float>& in, Vector<float>& out, const Vector<float>& window)
{
    // h is the half-width, 9 for the 19-tap window, and the window is indexed by j − i + h.
    const int n = in.size(), h = window.size() / 2;
    float windowSum = 0.0f;
    for (float v : window)
        windowSum += v;
    const auto slidingMean = [&](const std::vector<float>& x) {
        std::vector<float> y(static_cast<size_t>(n), 0.0f);
        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int j = std::max(0, i - h); j <= std::min(i + h, n - 1); ++j)
                sum += x[size_t(j)] * window[j - i + h];
            y[size_t(i)] = sum;
        }
        for (auto& v : y)
            v *= 1.0f / windowSum;
        return y;
    };
    std::vector<float> x(in.begin(), in.end());
    auto mean = slidingMean(x);
    std::vector<float> squares(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i)
        squares[size_t(i)] = (x[size_t(i)] - mean[size_t(i)]) * (x[size_t(i)] - mean[size_t(i)]);
    auto deviation = slidingMean(squares);
    for (auto& v : deviation)
    {
        // Variances below this threshold are zeroed before the square root, and the deviation is
        // then raised back to the threshold, so the division below never divides by zero.
        v = v < 1.1754944e-38f ? 0.0f : v;
        v = std::sqrt(v);
        v = v < 1.1754944e-38f ? 1.1754944e-38f : v;
    }
    // With n = 256 and h = 9, bins 0–8 copy bin 9, and bins 247–255 copy bin 247, whose sum
    // reaches only bin 255 and so misses the window's last tap.
    for (int i = 0; i < h; ++i)
    {
        mean[size_t(i)] = mean[size_t(h)];
        deviation[size_t(i)] = deviation[size_t(h)];
        mean[size_t(n - 1 - i)] = mean[size_t(n - h)];
        deviation[size_t(n - 1 - i)] = deviation[size_t(n - h)];
    }
    out.allocate(n);
    for (int i = 0; i < n; ++i)
    {
        const float d = x[size_t(i)] - mean[size_t(i)];
        out[i] = (d < 0.0f ? 0.0f : d) / deviation[size_t(i)];
    }
}
}

TEST(SpectralWhitening, MatchesTheStraightforwardComputationExactly)
{
    SpectralWhitening whitening;
    whitening.init(256, 0.5f, 3);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 4.0f);
    for (int trial = 0; trial < 10; ++trial)
    {
        Vector<float> in(256), out(256), expected;
        for (auto& v : in)
            v = value(random) < 1.0f ? value(random) * 10.0f : value(random);
        whitening.process(out, in);
        straightforwardWhitening(in, expected, whitening.getWindow());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(out[i], expected[i]) << "trial " << trial << " bin " << i;
    }
}
