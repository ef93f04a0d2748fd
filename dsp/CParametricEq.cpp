/*
 * Implements the multi-channel biquad behind CParametricEqIf. Setters only check and store a type
 * or parameter, then mark the coefficients dirty. Process and GetMagnitudeInDb call
 * updateCoefficients first when they are dirty, so one recomputation covers any number of changes.
 * updateCoefficients turns type, frequency, Q and gain into five coefficients normalised by a0.
 * Process runs each channel through a transposed direct-form-II section, whose two state values
 * per channel stay in m_afState between calls; Reset clears them.
 */
#include "dsp/CParametricEq.h"

#include "dsp/tezFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tParamEQ
{
namespace
{
constexpr float kPi = 3.1415927f;
// The filter's one failure code: a refused argument or no memory.
constexpr int kRefused = 2;

// Inclusive bounds of one parameter; kParamRanges holds them in EqParameter_t order (frequency, Q,
// gain).
struct ParamRange
{
    float lowest;
    float highest;
};
constexpr ParamRange kParamRanges[3] = { { 10.0f, 20000.0f }, { 0.1f, 24.0f }, { -96.0f, 24.0f } };

// Guards every index into kParamRanges and m_afParams, which both have three entries.
bool isKnownParam(CParametricEqIf::EqParameter_t param)
{
    return param >= CParametricEqIf::kEqParamFrequency && param <= CParametricEqIf::kEqParamGain;
}
}

// Any value outside the four enumerators falls past the switch and yields 1.
int tfxGetVersion(tfxVersion_t part)
{
    switch (part)
    {
        case kTfxVersionMajor: return 1;
        case kTfxVersionMinor: return 2;
        case kTfxVersionPatch: return 8;
        case kTfxVersionBuild: return 27025;
    }
    return 1;
}

const char* tfxGetBuildDate()
{
    return "Dec 16 2021";
}

// out is cleared first, so every refusal leaves it null. NaN fails the > 0 test and an infinite
// rate fails isfinite, so both are refused before anything is built.
int CParametricEqIf::CreateInstance(CParametricEqIf*& out, float sampleRate, int numChannels)
{
    out = nullptr;
    if (numChannels < 1 || ! (sampleRate > 0.0f) || ! std::isfinite(sampleRate))
        return kRefused;
    return tezCreateInstance(out, { kRefused, kRefused, kRefused },
                             [&] { return std::make_unique<CParametricEq>(sampleRate, numChannels); });
}

int CParametricEqIf::DestroyInstance(CParametricEqIf*& eq)
{
    return tezDestroyInstance(eq, 0);
}

// The state starts at zero and the coefficients start dirty, so the first Process or
// GetMagnitudeInDb computes them from the default parameters.
CParametricEq::CParametricEq(float sampleRate, int numChannels)
    : m_fSampleRate(sampleRate), m_iNumChannels(numChannels), m_afState((size_t) numChannels * 2, 0.0f)
{
    // Two rand() values keep the noise positive and small (about 1e-20).
    for (float& noise : m_afNoise)
        noise = (float) ((double) std::rand() + (double) std::rand() + 2.0) * 1e-20f * (float) std::pow(2.0, -31.0);
}

int CParametricEq::Process(float** in, float** out, int n)
{
    // Pending coefficient changes are applied before the arguments are checked, so even a refused
    // call leaves the coefficients current.
    if (m_bCoefficientsDirty)
        updateCoefficients();
    if (in == nullptr || out == nullptr || n < 1)
        return 2;
    for (int channel = 0; channel < m_iNumChannels; ++channel)
    {
        const float* source = in[channel];
        float* target = out[channel];
        // A null pointer ends the call here; channels before it are already filtered and their
        // states updated.
        if (source == nullptr || target == nullptr)
            return 2;
        // Bypass leaves the state untouched, so filtering resumes from the end of the last
        // filtered block. Equal pointers need no copy, and memmove tolerates overlap.
        if (m_bBypass)
        {
            if (source != target)
                std::memmove(target, source, sizeof(float) * (size_t) n);
            continue;
        }
        float s0 = m_afState[(size_t) channel * 2];
        float s1 = m_afState[(size_t) channel * 2 + 1];
        // Each sample is read before its output is written, which is what lets in and out be the
        // same buffer.
        for (int j = 0; j < n; ++j)
        {
            float x = source[j];
            // The noise index restarts at 0 for every channel and every call, so each block gets
            // the same noise sequence.
            if (m_bAddNoise)
                x += m_afNoise[j % kNumNoiseValues];
            // y needs only the current input and s0; both states are then updated from x and y.
            // With the pass-through values (b0 = 1, the rest 0), y = x and both states stay 0.
            const float y = m_fB0 * x + s0;
            s0 = m_fC1 * y + m_fB1 * x + s1;
            s1 = m_fC2 * y + m_fB2 * x;
            target[j] = y;
        }
        m_afState[(size_t) channel * 2] = s0;
        m_afState[(size_t) channel * 2 + 1] = s1;
    }
    return 0;
}

int CParametricEq::SetType(EqType_t type)
{
    // Only the thirteen shapes have coefficients.
    if (type < kEqLowPass1 || type > kEqAllPass)
        return 2;
    // Only the coefficients are marked stale; the channel states are kept, so a type change
    // mid-stream continues from the old state.
    m_eType = type;
    m_bCoefficientsDirty = true;
    return 0;
}

CParametricEqIf::EqType_t CParametricEq::GetType() const
{
    return m_eType;
}

int CParametricEq::SetParam(EqParameter_t param, float value)
{
    if (! isKnownParam(param))
        return 2;
    // Indexing by the enum value is in range after isKnownParam. NaN fails both comparisons and is
    // refused, as is 5 Hz, which is below 10.
    const ParamRange range = kParamRanges[param];
    if (! (value >= range.lowest && value <= range.highest))
        return 2;
    m_afParams[param] = value;
    m_bCoefficientsDirty = true;
    return 0;
}

float CParametricEq::GetParam(EqParameter_t param) const
{
    return isKnownParam(param) ? m_afParams[param] : 0.0f;
}

float CParametricEq::GetMagnitudeInDb(float frequencyHz)
{
    if (m_bCoefficientsDirty)
        updateCoefficients();
    // Evaluates the squared magnitude in terms of p = 4 sin²(ω/2), then converts the ratio of
    // squares to dB: 4.3429446 is 10 / ln 10, so the result is 10·log10(num/den). At 0 Hz p = 0
    // and the ratio reduces to ((b0+b1+b2)/(1+a1+a2))², the squared DC gain.
    const float omega = 2.0f * kPi * frequencyHz / m_fSampleRate;
    const float s = std::sin(omega * 0.5f);
    const float p = 4.0f * s * s;
    const float a1 = -m_fC1;
    const float a2 = -m_fC2;
    const float b0 = m_fB0, b1 = m_fB1, b2 = m_fB2;
    const float numerator = (b0 * b2 * p - (4.0f * b0 * b2 + (b0 + b2) * b1)) * p + (b0 + b1 + b2) * (b0 + b1 + b2);
    const float denominator = (a2 * p - (4.0f * a2 + (1.0f + a2) * a1)) * p + (1.0f + a1 + a2) * (1.0f + a1 + a2);
    return (std::log(numerator) - std::log(denominator)) * 4.3429446f;
}

void CParametricEq::SetAddDenormalNoise(bool on)
{
    m_bAddNoise = on;
}

bool CParametricEq::GetAddDenormalNoise() const
{
    return m_bAddNoise;
}

void CParametricEq::SetBypass(bool on)
{
    m_bBypass = on;
}

bool CParametricEq::GetBypass() const
{
    return m_bBypass;
}

// Type and parameters are kept; only the states are cleared, and the coefficients are recomputed
// at their next use.
void CParametricEq::Reset()
{
    std::fill(m_afState.begin(), m_afState.end(), 0.0f);
    m_bCoefficientsDirty = true;
}

// Builds raw b0..b2 and a0..a2 for the current type, then divides them all by a0, storing c1 =
// -a1/a0 and c2 = -a2/a0 for Process.
void CParametricEq::updateCoefficients()
{
    const float frequency = m_afParams[kEqParamFrequency];
    const float q = m_afParams[kEqParamQ];
    const float gain = m_afParams[kEqParamGain];
    // Example: 1000 Hz at 48000 Hz gives ω ≈ 0.1309 rad and, with Q 1, alpha ≈ 0.0653.
    const float omega = 2.0f * kPi * frequency / m_fSampleRate;
    const float alpha = std::sin(omega) / (2.0f * q);
    const float cs = std::cos(omega);
    // This is the square root of the linear gain: +6 dB gives about 1.413, whose square, 1.995, is
    // the linear gain.
    const float amplitude = std::pow(10.0f, gain / 40.0f);
    const float rootAlpha = 2.0f * std::sqrt(amplitude) * alpha;

    // With a0 = 1 and b2 = a2 = 0 as defaults, the first-order cases set only b0, b1 and a1.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    switch (m_eType)
    {
        // The pole sits at e^-ω. With b0 = (1 - e)/1.12 and b1 = 0.12·b0, b0 + b1 = 1 - e, so the
        // gain at 0 Hz is exactly 1.
        case kEqLowPass1:
        {
            const float e = std::exp(-omega);
            b0 = (1.0f - e) / 1.12f;
            b1 = 0.12f * b0;
            a1 = -e;
            break;
        }
        case kEqLowPass:
            b0 = (1.0f - cs) / 2.0f;
            b1 = 1.0f - cs;
            b2 = b0;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
            break;
        // The gain at 0 Hz is b0 + b1 = 0; at Nyquist (z = -1) it is (b0 - b1)/(1 + e) = 1.
        case kEqHighPass1:
        {
            const float e = std::exp(-omega);
            b0 = (1.0f + e) / 2.0f;
            b1 = -(1.0f + e) / 2.0f;
            a1 = -e;
            break;
        }
        case kEqHighPass:
            b0 = (1.0f + cs) / 2.0f;
            b1 = -(1.0f + cs);
            b2 = b0;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
            break;
        // b1 = 0 and b2 = -b0 put zeros at 0 Hz and at Nyquist.
        case kEqBandPass:
            b0 = alpha;
            b1 = 0.0f;
            b2 = -alpha;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
            break;
        // c scales ω by the linear gain. The pole sits at e^-c and the zero at e^-b; for gain ≤ 0,
        // c and b swap, so the pole and the zero trade places.
        case kEqLowShelf1:
        {
            float c = std::pow(10.0f, std::fabs(gain) / 20.0f) * omega;
            float b = omega;
            if (gain <= 0.0f)
                std::swap(c, b);
            b0 = -1.0f;
            b1 = std::exp(-b);
            a1 = -std::exp(-c);
            break;
        }
        case kEqLowShelf:
            b0 = amplitude * ((amplitude + 1.0f) - (amplitude - 1.0f) * cs + rootAlpha);
            b1 = 2.0f * amplitude * ((amplitude - 1.0f) - (amplitude + 1.0f) * cs);
            b2 = amplitude * ((amplitude + 1.0f) - (amplitude - 1.0f) * cs - rootAlpha);
            a0 = (amplitude + 1.0f) + (amplitude - 1.0f) * cs + rootAlpha;
            a1 = -2.0f * ((amplitude - 1.0f) + (amplitude + 1.0f) * cs);
            a2 = (amplitude + 1.0f) + (amplitude - 1.0f) * cs - rootAlpha;
            break;
        // The pole is at d = e^-c and the zero at e = e^-b. b0 = (1-d)/(1-e) makes the gain at 0
        // Hz, (b0 + b1)/(1 - d), exactly 1. For gain ≤ 0 the two rates swap.
        case kEqHighShelf1:
        {
            float c = std::pow(10.0f, -std::fabs(gain) / 20.0f) * omega;
            float b = omega;
            if (gain <= 0.0f)
                std::swap(c, b);
            const float d = std::exp(-c);
            const float e = std::exp(-b);
            b0 = (1.0f - d) / (1.0f - e);
            b1 = -b0 * e;
            a1 = -d;
            break;
        }
        case kEqHighShelf:
            b0 = amplitude * ((amplitude + 1.0f) + (amplitude - 1.0f) * cs + rootAlpha);
            b1 = -2.0f * amplitude * ((amplitude - 1.0f) + (amplitude + 1.0f) * cs);
            b2 = amplitude * ((amplitude + 1.0f) + (amplitude - 1.0f) * cs - rootAlpha);
            a0 = (amplitude + 1.0f) - (amplitude - 1.0f) * cs + rootAlpha;
            a1 = 2.0f * ((amplitude - 1.0f) - (amplitude + 1.0f) * cs);
            a2 = (amplitude + 1.0f) - (amplitude - 1.0f) * cs - rootAlpha;
            break;
        // The gain enters the numerator as alpha·A and the denominator as alpha/A, which gives A²
        // = 10^(gain/20) at the centre frequency. A gain of 0 dB makes the numerator equal the
        // denominator.
        case kEqPeak:
            b0 = 1.0f + alpha * amplitude;
            b1 = -2.0f * cs;
            b2 = 1.0f - alpha * amplitude;
            a0 = 1.0f + alpha / amplitude;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha / amplitude;
            break;
        case kEqNotch:
            b0 = 1.0f;
            b1 = -2.0f * cs;
            b2 = 1.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
            break;
        // The numerator e - z⁻¹ over the denominator 1 - e·z⁻¹ has unit magnitude at every
        // frequency.
        case kEqAllPass1:
        {
            const float e = std::exp(-omega);
            b0 = e;
            b1 = -1.0f;
            a1 = -e;
            break;
        }
        // The numerator reverses the denominator's coefficients, which keeps the magnitude at 1.
        case kEqAllPass:
            b0 = 1.0f - alpha;
            b1 = -2.0f * cs;
            b2 = 1.0f + alpha;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
            break;
    }
    // First-order shapes have a0 = 1, so this division leaves them unchanged.
    m_fB0 = b0 / a0;
    m_fB1 = b1 / a0;
    m_fB2 = b2 / a0;
    m_fC1 = -a1 / a0;
    m_fC2 = -a2 / a0;
    m_bCoefficientsDirty = false;
}
}
