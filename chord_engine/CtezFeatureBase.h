#pragma once

#include "dsp/Vector.h"

// Common base of the chord engine's per-frame feature computers (the harmonic
// sieve and the chroma folder). Subclasses override the single-vector process
// and the vector getResult; the other variants report "not supported" (6).
class CtezFeatureBase
{
public:
    virtual ~CtezFeatureBase() = default;

    virtual int process(float* input, int numValues);
    virtual int process(const Vector<float>& input);
    virtual int process(float* first, float* second, int numValues);
    virtual int process(const Vector<float>& first, const Vector<float>& second);

    virtual int getResultLength() const;
    virtual int getResult(float* out) const;
    virtual int getResult(Vector<float>& out) const;

    static constexpr int kNotSupported = 6;
};
