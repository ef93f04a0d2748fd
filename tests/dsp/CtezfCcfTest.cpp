/*
 * Tests the cross-correlation object. It checks refusal of bad creation and destruction, the
 * output-length rule, and a normalised autocorrelation peaking at 1 at lag zero. It compares
 * results with a direct double sum for several length pairs, and checks refusal of lengths beyond
 * the maximum or of zero. Instances are created with a maximum length and a normalise flag, and
 * owned by a handle that destroys them. Output buffers are sized with GetCcfLength before each
 * tezfCcf call, which also makes the peak index and value available.
 */
#include "dsp/CtezfCcf_If.h"
#include "dsp/tezErrors.h"
#include "dsp/tezHandle.h"
#include "dsp/tezVecLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using CcfPtr = tezHandle<CtezfCcf_If, &tezfCcfDestroyInstance>;

CcfPtr makeCcf(int maxLength, int normalise)
{
    CtezfCcf_If* ccf = nullptr;
    // Records a failure unless creation returns kNoError. The handle then owns the created object.
    EXPECT_EQ(tezfCCFCreateInstance(ccf, maxLength, normalise), tezDspError::kNoError);
    return CcfPtr(ccf);
}
}

TEST(CtezfCcf, CreationRefusesNoLength)
{
    CtezfCcf_If* ccf = nullptr;
    EXPECT_EQ(tezfCcfCreateInstance(ccf, 0, 1), tezDspError::kInvalidParamError);
    EXPECT_EQ(ccf, nullptr);
    // Destroying a null handle is refused with the same error code.
    EXPECT_EQ(tezfCcfDestroyInstance(ccf), tezDspError::kInvalidParamError);
    const int lengths[] = { 3, 5 };
    // The output covers every overlap: 3 + 5 − 1 = 7 lags.
    EXPECT_EQ(CtezfCcf_If::GetCcfLength(lengths), 7);
}

// The normalised correlation of a signal with itself is 1 at lag 0 (means removed,
// population deviations), and lag 0 is the peak.
TEST(CtezfCcf, IdenticalInputsCorrelateFullyAtLagZero)
{
    auto ccf = makeCcf(4, 1);
    const float x[] = { 1.0f, 3.0f, -2.0f, 0.5f };
    const int lengths[] = { 4, 4 };
    // Seven slots for two length-4 inputs. Lag 0 sits at index 3, which is the shorter length
    // minus 1.
    std::vector<float> out(7, -99.0f);
    ccf->tezfCcf(out.data(), x, x, lengths);
    EXPECT_NEAR(out[3], 1.0f, 1e-5f);
    EXPECT_EQ(ccf->GetPeakIndex(), 3);
    EXPECT_NEAR(ccf->GetPeakValue(), 1.0f, 1e-5f);
    for (float value : out)
        EXPECT_LE(value, 1.0f + 1e-5f);
}

// Against the direct sum on seeded random input, with the lags laid out as documented.
TEST(CtezfCcf, MatchesTheDirectCorrelation)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // The pairs cover equal lengths, a longer x, a longer y, and both inputs at the maximum of 16.
    for (auto [lengthX, lengthY] : { std::pair<int, int> { 5, 5 }, { 7, 4 }, { 3, 9 }, { 16, 16 } })
    {
        std::vector<float> x((size_t) lengthX), y((size_t) lengthY);
        for (float& v : x)
            v = value(random);
        for (float& v : y)
            v = value(random);
        // Normalisation off, so each output is the raw sum of products.
        auto ccf = makeCcf(16, 0);
        const int lengths[] = { lengthX, lengthY };
        std::vector<float> out((size_t) CtezfCcf_If::GetCcfLength(lengths));
        ccf->tezfCcf(out.data(), x.data(), y.data(), lengths);
        const int shorter = std::min(lengthX, lengthY);
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Index i maps to lag i − (shorter − 1). For 7 by 4, index 0 is lag −3 and index 9 is
            // lag 6.
            const int lag = (int) i - (shorter - 1);
            double direct = 0.0;
            // Direct reference: the sum of y[n]·x[n + lag] over the n where x is in range.
            for (int n = 0; n < lengthY; ++n)
                if (n + lag >= 0 && n + lag < lengthX)
                    direct += (double) x[(size_t) (n + lag)] * y[(size_t) n];
            EXPECT_NEAR(out[i], direct, 1e-4) << lengthX << "x" << lengthY << " lag " << lag;
        }
    }
}

TEST(CtezfCcf, LengthsBeyondTheMaximumAreRefused)
{
    auto ccf = makeCcf(4, 0);
    const float x[8] = {};
    const int tooLong[] = { 8, 4 };
    // Errors come back negated. The output pointer is null, so the lengths must be refused before
    // anything is written.
    EXPECT_EQ(ccf->tezfCcf(nullptr, x, x, tooLong), -tezDspError::kInvalidParamError);
    const int empty[] = { 0, 4 };
    // A zero length is refused in the same way.
    EXPECT_EQ(ccf->tezfCcf(nullptr, x, x, empty), -tezDspError::kInvalidParamError);
}
