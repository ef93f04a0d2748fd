#pragma once
#include "dsp/Vector.h"

namespace tezOnsetTracking
{
// Direct-form FIR filter; the history holds the newest input first.
class CFIRFilter
{
public:
    // Copies the coefficients; kInvalidParamError for none, kMemError when out of memory.
    static int CreateInstance(CFIRFilter*& out, const float* coefficients, int numTaps);
    static int DestroyInstance(CFIRFilter*& filter);

    // In place.
    void Process(float* x, int n);
    void Process(const float* in, float* out, int n);
    // One sample in, one out.
    float Process(float x);
    void Reset();

private:
    CFIRFilter() = default;

    Vector<float> m_afCoefficients;
    Vector<float> m_afHistory;
};
}
