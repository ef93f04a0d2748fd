#pragma once

#include "dsp/CtezfFFT_If.h"

// Portable FFT: Ooura's radix-4 real DFT (rdft, fft4g) in single precision, with the
// post-processing changed to store X[k] with the e^(-i) sign (see CtezfFFT_If).
// Twiddle tables are completed on the first transform.
class CtezfFFTGen : public CtezfFFT_If
{
public:
    CtezfFFTGen(int windowLength, int padFactor, _Fft_Windows_ window);
    ~CtezfFFTGen() override;

    int tezfFFT(float* dst, const float* src) override;
    int tezfIFFT(float* dst, const float* src) override;
    void BuildFFTTables() override;
    void FreeFFTTables() override;
    int Init() override;

private:
    // Bit-reversal work table: ip[0] = 0 until the twiddle tables are built.
    int* m_piBitReversal = nullptr;
    // Cosine/sine table: N/4 twiddles followed by N/4 half-scaled cosines/sines.
    float* m_pfTwiddles = nullptr;
    // Work buffer of N floats for the inverse, which must not change its source.
    float* m_pfWork = nullptr;
};

// 5000003 (no object) unless the sizes are valid (tezfFFTAreParametersValid); throws
// std::bad_alloc when memory runs out.
int tezfFFTCreateInstance_Gen(CtezfFFT_If*& out, int windowLength, int padFactor, _Fft_Windows_ window);
// 5000003 for null or for an object of another variant; otherwise destroys and nulls.
int tezfFFTDestroyInstance_Gen(CtezfFFT_If*& fft);
