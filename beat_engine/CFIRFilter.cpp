/*
 * A direct-form FIR filter: each input sample is pushed to the front of the history, and the
 * output is the dot product of the history with the copied coefficients, so history[k] always
 * holds the input from k samples ago.
 */
#include "beat_engine/CFIRFilter.h"

#include "beat_engine/kaDENZErrors.h"

#include <cstring>
#include <memory>

namespace tezOnsetTracking
{
int CFIRFilter::CreateInstance(CFIRFilter*& out, const float* coefficients, int numTaps)
{
    out = nullptr;
    if (coefficients == nullptr || numTaps < 1)
        return kaDENZ::kInvalidParamError;
    // The lambda builds the filter inside tezCreateInstance, so an allocation failure inside it
    // comes back as the creation error code instead of escaping as an exception.
    return tezCreateInstance(out, kTezCreationCodes, [&] {
        std::unique_ptr<CFIRFilter> filter(new CFIRFilter());
        filter->m_afCoefficients.allocate(numTaps, false);
        filter->m_afHistory.allocate(numTaps, true);
        std::memcpy(filter->m_afCoefficients.data(), coefficients, sizeof(float) * (size_t) numTaps);
        return filter;
    });
}

int CFIRFilter::DestroyInstance(CFIRFilter*& filter)
{
    return tezDestroyInstance(filter, kaDENZ::kInvalidParamError);
}

float CFIRFilter::Process(float x)
{
    float* history = m_afHistory.data();
    const float* coefficients = m_afCoefficients.data();
    const int numTaps = m_afHistory.size();
    // Shifts the history up by one slot, which costs numTaps operations per sample. With one tap
    // the move has zero length and only history[0] is overwritten.
    std::memmove(history + 1, history, sizeof(float) * (size_t) (numTaps - 1));
    history[0] = x;
    float sum = 0.0f;
    for (int k = 0; k < numTaps; ++k)
        sum += history[k] * coefficients[k];
    return sum;
}

void CFIRFilter::Process(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = Process(x[i]);
}

void CFIRFilter::Process(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = Process(in[i]);
}

void CFIRFilter::Reset()
{
    m_afHistory.clear();
}
}
