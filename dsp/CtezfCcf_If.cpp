/*
 * Cross-correlates two real signals by zero-padding each into a buffer of m_iFFTLength floats,
 * transforming both, multiplying the first spectrum by the conjugate of the second, and
 * transforming back. Init must succeed first: it picks the power-of-two length and allocates the
 * FFT and both buffers, and tezfCcf refuses to run while the FFT is null. The circular result is
 * reordered into negative lags followed by non-negative lags, and its peak is stored for the
 * getters.
 */
#include "dsp/CtezfCcf_If.h"

#include "dsp/CtezfFFT_If.h"
#include "dsp/tezErrors.h"
#include "dsp/tezFactory.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

// The only cross-correlation variant; the vector library reaches it through these.
tezfCCFCreateInstance_t tezfCCFCreateInstance = tezfCcfCreateInstance;
tezfCCFDestroyInstance_t tezfCCFDestroyInstance = tezfCcfDestroyInstance;

namespace
{
// Mean and population deviation: the correlation of a signal with itself is then 1.
void meanAndDeviation(const float* x, int n, float& mean, float& deviation)
{
    // Callers pass n ≥ 1, so neither division by n below is by zero.
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    mean = sum / (float) n;
    float squares = 0.0f;
    for (int i = 0; i < n; ++i)
        squares += (x[i] - mean) * (x[i] - mean);
    deviation = std::sqrt(squares / (float) n);
}
}

CtezfCcf_If::CtezfCcf_If(int maxLength, int normalise) : m_iMaxLength(maxLength), m_iNormalise(normalise)
{
    tezVecLibDispatcher(-1);
}

CtezfCcf_If::~CtezfCcf_If()
{
    if (m_pfFirst != nullptr)
        tezfFree(m_pfFirst);
    if (m_pfSecond != nullptr)
        tezfFree(m_pfSecond);
}

int CtezfCcf_If::Init()
{
    if (m_iMaxLength < 1 || m_iMaxLength > (1 << 28))
        return tezDspError::kInvalidParamError;
    // This is the smallest power of two, at least 4, that is not below 2 * m_iMaxLength; maxLength
    // 5 gives 16. With both signals at most maxLength long, the circular result cannot wrap
    // positive lags onto negative ones. The upper bound checked above keeps these values within
    // int.
    int length = 4;
    while (length < 2 * m_iMaxLength)
        length *= 2;
    try
    {
        if (tezCreateInto(m_pFFT, tezfFFTCreateInstance, length, 1, kFftWindowNone) != 0 || m_pFFT == nullptr)
            return tezDspError::kMemError;
        m_pfFirst = tezfMalloc(length);
        m_pfSecond = tezfMalloc(length);
    }
    catch (const std::bad_alloc&)
    {
        return tezDspError::kMemError;
    }
    m_iFFTLength = length;
    return tezDspError::kNoError;
}

int CtezfCcf_If::GetCcfLength(const int* lengths)
{
    return lengths[0] + lengths[1] - 1;
}

int CtezfCcf_If::tezfCcf(float* out, const float* x, const float* y, const int* lengths)
{
    if (m_pFFT == nullptr || x == nullptr || y == nullptr || lengths == nullptr)
        return -tezDspError::kInvalidParamError;
    const int lengthX = lengths[0];
    const int lengthY = lengths[1];
    if (lengthX < 1 || lengthY < 1 || lengthX > m_iMaxLength || lengthY > m_iMaxLength)
        return -tezDspError::kInvalidParamError;
    const int size = m_iFFTLength;
    // The whole buffers are cleared first, so the samples past each signal are zero padding.
    tezfSetZero(m_pfFirst, size);
    tezfSetZero(m_pfSecond, size);
    std::memcpy(m_pfFirst, x, sizeof(float) * (size_t) lengthX);
    std::memcpy(m_pfSecond, y, sizeof(float) * (size_t) lengthY);

    // With CtezfFFTGen the inverse returns size times the signal, which this factor undoes.
    float scaleBy = 1.0f / (float) size;
    if (m_iNormalise != 0)
    {
        // For x = y = {1, 2, 3}: mean 2, deviation √(2/3), and a lag-0 sum of squares of 2, which
        // divided by 3 · 2/3 gives 1.
        float meanX = 0.0f, deviationX = 0.0f, meanY = 0.0f, deviationY = 0.0f;
        meanAndDeviation(x, lengthX, meanX, deviationX);
        meanAndDeviation(y, lengthY, meanY, deviationY);
        // Only the signal samples are shifted by their mean; the padding stays 0.
        tezfRealAddC_I(m_pfFirst, -meanX, lengthX);
        tezfRealAddC_I(m_pfSecond, -meanY, lengthY);
        // A constant signal has no coefficient; its correlation stays 0.
        if (deviationX > 0.0f && deviationY > 0.0f)
            scaleBy /= (float) std::min(lengthX, lengthY) * deviationX * deviationY;
    }

    m_pFFT->tezfFFT(m_pfFirst, m_pfFirst);
    m_pFFT->tezfFFT(m_pfSecond, m_pfSecond);
    tezfCompConj_I(m_pfSecond, size);
    tezfCompMul_I(m_pfFirst, m_pfSecond, size / 2);
    tezfRealMulC_I(m_pfFirst, scaleBy, size);
    // r[k] = sum over n of x[n + k] y[n], indices modulo the FFT length.
    m_pFFT->tezfIFFT(m_pfSecond, m_pfFirst);
    const float* r = m_pfSecond;

    // Example with lengths 3 and 2 and size 8: shorter 2, total 4, negative 1, so out[0] = r[7]
    // (lag -1), then out[1..3] = r[0..2].
    const int shorter = std::min(lengthX, lengthY);
    const int total = lengthX + lengthY - 1;
    const int negative = std::min(total, shorter - 1);
    if (out != nullptr)
    {
        for (int i = 0; i < negative; ++i)
            out[i] = r[size - shorter + 1 + i];
        std::memcpy(out + negative, r, sizeof(float) * (size_t) (total - negative));
    }
    float peak = 0.0f;
    int lag = 0;
    // Only r[0 .. size/2) is searched, which holds the non-negative lags; adding negative turns
    // the lag into an index in out.
    tezfRealFindMax(r, &peak, &lag, size / 2);
    m_fPeakValue = peak;
    m_iPeakIndex = negative + lag;
    // lag stays below size / 2, so the result is 0 or 1: with size 8 and shorter 2, lag 0 gives 7
    // / 8 = 0 and lag 1 gives 8 / 8 = 1.
    return (size + lag - shorter + 1) / size;
}

int tezfCcfCreateInstance(CtezfCcf_If*& out, int maxLength, int normalise)
{
    // Cleared first, so every failure leaves out null.
    out = nullptr;
    if (maxLength < 1)
        return tezError::kInvalidParamError;
    int status = tezError::kNoError;
    const int created = tezCreateInstance(out, kTezCreationCodes, [&] {
        auto ccf = std::make_unique<CtezfCcf_If>(maxLength, normalise);
        status = ccf->Init();
        return status == tezError::kNoError ? std::move(ccf) : nullptr;
    });
    // A failure reported by tezCreateInstance takes precedence over Init's code.
    return created != tezError::kNoError ? created : status;
}

int tezfCcfDestroyInstance(CtezfCcf_If*& ccf)
{
    return tezDestroyInstance(ccf, tezError::kInvalidParamError);
}
