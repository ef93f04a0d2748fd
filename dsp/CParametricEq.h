/*
 * Declares the concrete filter behind CParametricEqIf. The parameters, the five normalised
 * coefficients, the type and the dirty flag are shared by all channels, while m_afState keeps two
 * floats per channel. Setters raise m_bCoefficientsDirty and updateCoefficients clears it.
 */
#pragma once
#include "dsp/CParametricEqIf.h"

#include <vector>

namespace tParamEQ
{
class CParametricEq : public CParametricEqIf
{
public:
    CParametricEq(float sampleRate, int numChannels);
    CParametricEq(const CParametricEq&) = delete;
    CParametricEq& operator=(const CParametricEq&) = delete;

    int Process(float** in, float** out, int n) override;
    int SetType(EqType_t type) override;
    EqType_t GetType() const override;
    int SetParam(EqParameter_t param, float value) override;
    float GetParam(EqParameter_t param) const override;
    float GetMagnitudeInDb(float frequencyHz) override;
    void SetAddDenormalNoise(bool on) override;
    bool GetAddDenormalNoise() const override;
    void SetBypass(bool on) override;
    bool GetBypass() const override;
    void Reset() override;

private:
    // Process reads the noise table at the sample index modulo this length.
    static constexpr int kNumNoiseValues = 512;

    void updateCoefficients();

    float m_fSampleRate;
    int m_iNumChannels;
    // Defaults in EqParameter_t order: 1000 Hz, Q 1, 0 dB.
    float m_afParams[3] = { 1000.0f, 1.0f, 0.0f };
    // c1 = -a1 and c2 = -a2: the feedback sign is already applied.
    float m_fB0 = 1.0f, m_fB1 = 0.0f, m_fB2 = 0.0f, m_fC1 = 0.0f, m_fC2 = 0.0f;
    EqType_t m_eType = kEqLowPass;
    bool m_bCoefficientsDirty = true;
    std::vector<float> m_afState; // two floats per channel
    float m_afNoise[kNumNoiseValues];
    bool m_bAddNoise = true;
    bool m_bBypass = false;
};
}
