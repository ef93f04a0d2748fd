#include "chord_engine/SpectralWhitening.h"

#include <gtest/gtest.h>

#include <random>

TEST (SpectralWhitening, HammingWindowOfHalfAnOctave)
{
    SpectralWhitening whitening;
    ASSERT_TRUE (whitening.init (256, 0.5f, 3));
    ASSERT_EQ (whitening.getWindowLength(), 19);
    const auto& window = whitening.getWindow();
    EXPECT_NEAR (window[0], 0.08f, 1e-6f);
    EXPECT_NEAR (window[18], 0.08f, 1e-6f);
    EXPECT_EQ (window[9], 1.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (window[i], window[18 - i]);
}

TEST (SpectralWhitening, ConstantSpectrumIsRemovedExceptAtTheTopEdge)
{
    SpectralWhitening whitening;
    whitening.init (256, 0.5f, 3);
    Vector<float> in (256), out (256);
    in.fill (3.0f);
    whitening.process (out, in);

    // Where the whole window lies inside, the mean is the constant itself (up to
    // float rounding of the window sum); the last 9 bins copy a mean taken
    // without the window's last tap, which is smaller, so something remains there.
    for (int i = 0; i < 256 - 9; ++i)
        EXPECT_NEAR (out[i], 0.0f, 1e-3f) << "bin " << i;
    for (int i = 256 - 9; i < 256; ++i)
        EXPECT_GT (out[i], 0.0f) << "bin " << i;
}

TEST (SpectralWhitening, PeakStandsOutAndNothingIsNegative)
{
    SpectralWhitening whitening;
    whitening.init (256, 0.5f, 3);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (0.9f, 1.1f);
    Vector<float> in (256), out (256);
    for (int i = 0; i < 256; ++i)
        in[i] = noise (random) * (100.0f / float (i + 10));   // falling envelope
    in[60] += 5.0f;
    in[200] += 0.5f;
    whitening.process (out, in);

    for (int i = 0; i < 256; ++i)
        EXPECT_GE (out[i], 0.0f);
    // The weak high peak counts comparably to the strong low one after whitening.
    EXPECT_GT (out[200], 0.25f * out[60]);
    for (int i = 190; i < 211; ++i)
    {
        if (i != 200)
        {
            EXPECT_LT (out[i], out[200]) << "bin " << i;
        }
    }
}

TEST (SpectralWhitening, InPlaceEqualsSeparateOutput)
{
    SpectralWhitening whitening;
    whitening.init (256, 0.5f, 3);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (0.0f, 2.0f);
    Vector<float> in (256), out (256);
    for (auto& v : in)
        v = value (random);
    whitening.process (out, in);
    whitening.process (in, in);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (in[i], out[i]);
}
