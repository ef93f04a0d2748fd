#pragma once

#include "dsp/tezVecLib.h"

// Cross-correlation of two real signals through the FFT, optionally normalised to a
// correlation coefficient (means removed, population deviations), with the lag of its
// largest value among the non-negative lags. Create through tezfCcfCreateInstance (or
// the constructor followed by Init). One object is used by one thread at a time.
class CtezfCcf_If
{
public:
    // maxLength: the longest signal either input may have; normalise != 0 for coefficients.
    CtezfCcf_If(int maxLength, int normalise);
    virtual ~CtezfCcf_If();
    CtezfCcf_If(const CtezfCcf_If&) = delete;
    CtezfCcf_If& operator=(const CtezfCcf_If&) = delete;

    // Allocates the FFT and the buffers; 5000003 for maxLength < 1, 1000001 when out of memory.
    int Init();

    // lengths[0] + lengths[1] - 1.
    static int GetCcfLength(const int* lengths);

    // Correlates x (lengths[0] samples) with y (lengths[1] samples). out, when not null,
    // gets GetCcfLength values: the negative lags -(m-1)..-1 (m the shorter length), then
    // the lags 0.. . Answers 1 when the peak lies at or beyond lag m-1, else 0; a length
    // outside 1..maxLength or a null input gives 5000003 (negative).
    int tezfCcf(float* out, const float* x, const float* y, const int* lengths);

    // Position of the largest non-negative lag in the output, and its value.
    int GetPeakIndex() const { return m_iPeakIndex; }
    float GetPeakValue() const { return m_fPeakValue; }

private:
    int m_iMaxLength;
    int m_iFFTLength = 0;
    float* m_pfFirst = nullptr;
    float* m_pfSecond = nullptr;
    tezfFFTHandle m_pFFT;
    int m_iNormalise;
    int m_iPeakIndex = 0;
    float m_fPeakValue = 0.0f;
};

// 0, 5000003 (maxLength < 1) or 1000001; out is null unless 0.
int tezfCcfCreateInstance(CtezfCcf_If*& out, int maxLength, int normalise);
// 5000003 for null; otherwise destroys and nulls.
int tezfCcfDestroyInstance(CtezfCcf_If*& ccf);
