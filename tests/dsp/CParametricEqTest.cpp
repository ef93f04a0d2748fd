/*
 * Tests a parametric equaliser through its factory interface: creation and parameter checks, the
 * analytic magnitude response of each filter type, and that processing a sine gives the gain the
 * formula predicts. Instances come from makeEq and are owned by a tezHandle. measureGainDb runs a
 * sine in place through Process and compares output and input power over the second half of the
 * signal. Each shape case sets the type first, then frequency and gain, before probing. The bypass
 * test checks in-place processing and the refusal of null or empty input.
 */
#include "dsp/CParametricEqIf.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using tParamEQ::CParametricEqIf;

namespace
{
using EqPtr = tezHandle<CParametricEqIf>;

// Records a test failure unless CreateInstance returns 0. The handle takes whatever pointer
// CreateInstance wrote into eq.
EqPtr makeEq(float sampleRate, int numChannels)
{
    CParametricEqIf* eq = nullptr;
    EXPECT_EQ(CParametricEqIf::CreateInstance(eq, sampleRate, numChannels), 0);
    return EqPtr(eq);
}

// Steady-state gain of a sine through the filter, in dB (second half of 2 s).
float measureGainDb(CParametricEqIf& eq, float sampleRate, float frequencyHz)
{
    // Two seconds of samples, for example 88200 at 44.1 kHz. Only the second half is measured, so
    // the filter's start-up transient is left out.
    const int n = (int) (2 * sampleRate);
    std::vector<float> signal((size_t) n);
    for (int i = 0; i < n; ++i)
        signal[(size_t) i] = (float) std::sin(2.0 * M_PI * frequencyHz * i / sampleRate);
    // input is processed in place, while signal keeps the untouched reference for the power ratio.
    std::vector<float> input = signal;
    float* in[] = { input.data() };
    // Reset first, so each measurement on the same instance starts from the same state.
    eq.Reset();
    eq.Process(in, in, n);
    double inPower = 0, outPower = 0;
    for (int i = n / 2; i < n; ++i)
    {
        inPower += (double) signal[(size_t) i] * signal[(size_t) i];
        outPower += (double) input[(size_t) i] * input[(size_t) i];
    }
    // Converts the power ratio to dB. For example, output power at a quarter of the input gives
    // about -6 dB.
    return (float) (10.0 * std::log10(outPower / inPower));
}
}

TEST(CParametricEq, CreationRefusesNoChannels)
{
    CParametricEqIf* eq = nullptr;
    // A zero channel count and a zero sample rate both give error code 2, and the out pointer is
    // left null.
    EXPECT_EQ(CParametricEqIf::CreateInstance(eq, 44100.0f, 0), 2);
    EXPECT_EQ(eq, nullptr);
    EXPECT_EQ(CParametricEqIf::CreateInstance(eq, 0.0f, 1), 2);
    EXPECT_EQ(eq, nullptr);
    EXPECT_EQ(tParamEQ::tfxGetVersion(tParamEQ::kTfxVersionBuild), 27025);
    EXPECT_EQ(tParamEQ::tfxGetVersion(static_cast<tParamEQ::tfxVersion_t>(9)), 1);
}

TEST(CParametricEq, ParametersOutsideTheirRangeAreRefused)
{
    auto eq = makeEq(44100.0f, 1);
    // A new instance starts as a low pass at 1000 Hz.
    EXPECT_EQ(eq->GetType(), CParametricEqIf::kEqLowPass);
    EXPECT_FLOAT_EQ(eq->GetParam(CParametricEqIf::kEqParamFrequency), 1000.0f);
    // Each refused value returns 2 and leaves the stored parameter as it was, which the next
    // frequency check confirms.
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kEqParamFrequency, 5.0f), 2);
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kEqParamQ, 30.0f), 2);
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kEqParamGain, NAN), 2);
    EXPECT_FLOAT_EQ(eq->GetParam(CParametricEqIf::kEqParamFrequency), 1000.0f);
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kEqParamFrequency, 100.0f), 0);
    EXPECT_FLOAT_EQ(eq->GetParam(CParametricEqIf::kEqParamFrequency), 100.0f);
    // A type value outside the enumeration is refused, and the type stays low pass.
    EXPECT_EQ(eq->SetType(static_cast<CParametricEqIf::EqType_t>(13)), 2);
    EXPECT_EQ(eq->GetType(), CParametricEqIf::kEqLowPass);
}

TEST(CParametricEq, LowPassAt100HzHasUnitGainAtDcAndCorner)
{
    auto eq = makeEq(44100.0f, 1);
    eq->SetParam(CParametricEqIf::kEqParamFrequency, 100.0f);
    EXPECT_NEAR(eq->GetMagnitudeInDb(0.0f), 0.0f, 0.01f);
    EXPECT_NEAR(eq->GetMagnitudeInDb(100.0f), 0.0f, 0.05f);   // gain Q = 1 at the corner
    // 1000 Hz is a decade above the corner. A second-order roll-off gives 20·log10(10²) = 40 dB
    // down.
    EXPECT_NEAR(eq->GetMagnitudeInDb(1000.0f), -40.0f, 0.5f); // 12 dB per octave
    // The filter itself agrees with the formula (0.2 dB: finite measuring window).
    for (float frequency : { 50.0f, 100.0f, 400.0f })
        EXPECT_NEAR(measureGainDb(*eq, 44100.0f, frequency), eq->GetMagnitudeInDb(frequency), 0.2f) << frequency;
}

// One parametrised case: filter type, gain in dB, probe frequency, and the expected magnitude
// there.
struct ShapeCase
{
    CParametricEqIf::EqType_t type;
    float gainDb;
    float probeHz;
    float expectedDb;
};

class CParametricEqShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(CParametricEqShapes, ProcessedSineMatchesTheShape)
{
    const auto [type, gainDb, probeHz, expectedDb] = GetParam();
    auto eq = makeEq(48000.0f, 1);
    // ASSERT, so a refused type stops the case before any probe runs on the wrong filter.
    ASSERT_EQ(eq->SetType(type), 0);
    eq->SetParam(CParametricEqIf::kEqParamFrequency, 1000.0f);
    eq->SetParam(CParametricEqIf::kEqParamGain, gainDb);
    // The analytic response and the measured sine (next line) must both lie within 0.3 dB of the
    // expected value.
    EXPECT_NEAR(eq->GetMagnitudeInDb(probeHz), expectedDb, 0.3f);
    EXPECT_NEAR(measureGainDb(*eq, 48000.0f, probeHz), expectedDb, 0.3f);
}

// All cases use a 1 kHz corner at 48 kHz. The high pass is flat a decade above it and 40 dB down a
// decade below. The band pass is unity at its centre. Peak and shelves reach their set gain in
// their boost or cut region. Both all-pass types stay at 0 dB.
INSTANTIATE_TEST_SUITE_P(Cases, CParametricEqShapes,
                         ::testing::Values(ShapeCase { CParametricEqIf::kEqHighPass, 0.0f, 10000.0f, 0.0f },
                                           ShapeCase { CParametricEqIf::kEqHighPass, 0.0f, 100.0f, -40.0f },
                                           ShapeCase { CParametricEqIf::kEqBandPass, 0.0f, 1000.0f, 0.0f },
                                           ShapeCase { CParametricEqIf::kEqPeak, 6.0f, 1000.0f, 6.0f },
                                           ShapeCase { CParametricEqIf::kEqLowShelf, -12.0f, 30.0f, -12.0f },
                                           ShapeCase { CParametricEqIf::kEqHighShelf, 9.0f, 15000.0f, 9.0f },
                                           ShapeCase { CParametricEqIf::kEqAllPass, 0.0f, 3000.0f, 0.0f },
                                           ShapeCase { CParametricEqIf::kEqAllPass1, 0.0f, 200.0f, 0.0f }));

TEST(CParametricEq, BypassInPlaceLeavesTheSignalAlone)
{
    auto eq = makeEq(44100.0f, 2);
    // With bypass on, processing with the same arrays as input and output must leave both channels
    // bit-identical and still return 0.
    eq->SetBypass(true);
    std::vector<float> left { 1.0f, -2.0f, 3.0f }, right { 0.5f, 0.25f, -1.0f };
    const auto leftCopy = left, rightCopy = right;
    float* channels[] = { left.data(), right.data() };
    EXPECT_EQ(eq->Process(channels, channels, 3), 0);
    EXPECT_EQ(left, leftCopy);
    EXPECT_EQ(right, rightCopy);
    // A null input array and a zero frame count are both refused with 2.
    EXPECT_EQ(eq->Process(nullptr, channels, 3), 2);
    EXPECT_EQ(eq->Process(channels, channels, 0), 2);
}
