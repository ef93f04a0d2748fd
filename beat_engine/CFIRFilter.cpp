#include "beat_engine/CFIRFilter.h"

#include "beat_engine/kaDENZErrors.h"

#include <cstring>
#include <new>

namespace tezOnsetTracking
{
int CFIRFilter::CreateInstance(CFIRFilter*& out, const float* coefficients, int numTaps)
{
    out = nullptr;
    if (coefficients == nullptr || numTaps < 1)
        return kaDENZ::kInvalidParamError;
    try
    {
        auto* filter = new CFIRFilter();
        try
        {
            filter->m_afCoefficients.allocate(numTaps, false);
            filter->m_afHistory.allocate(numTaps, true);
        }
        catch (...)
        {
            delete filter;
            throw;
        }
        std::memcpy(filter->m_afCoefficients.data(), coefficients, sizeof(float) * (size_t) numTaps);
        out = filter;
    }
    catch (const std::bad_alloc&)
    {
        return kaDENZ::kMemError;
    }
    return kaDENZ::kNoError;
}

int CFIRFilter::DestroyInstance(CFIRFilter*& filter)
{
    if (filter == nullptr)
        return kaDENZ::kInvalidParamError;
    delete filter;
    filter = nullptr;
    return kaDENZ::kNoError;
}

float CFIRFilter::Process(float x)
{
    float* history = m_afHistory.data();
    const float* coefficients = m_afCoefficients.data();
    const int numTaps = m_afHistory.size();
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
