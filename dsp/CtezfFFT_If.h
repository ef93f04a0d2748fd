#pragma once

#include "dsp/tezVecLib.h"

#include <cstddef>

// Real-input FFT of length N = L x zero-padding factor with a built-in analysis window of
// length L. Create and destroy objects through tezfFFTCreateInstance /
// tezfFFTDestroyInstance (tezVecLib.h), which give the variant the dispatcher selected.
//
// Forward: X[k] = sum_j x[j] e^(-2 pi i j k / N), unscaled, in the packed layout of
// tezVecLib.h. Inverse: unscaled, so inverse(forward(x)) = N x (windowed, if a window is
// set). An object is used by one thread at a time; transforms never allocate.
class CtezfFFT_If
{
public:
    // Windows the first L samples of src, zero-pads to N and transforms into dst (N floats).
    // src and dst may be the same buffer. Returns 0.
    virtual int tezfFFT(float* dst, const float* src) = 0;
    // Inverse of a packed spectrum of N floats (src is left as it is); the first L
    // samples of the result go to dst. Returns 0.
    virtual int tezfIFFT(float* dst, const float* src) = 0;
    virtual void BuildFFTTables() = 0;
    virtual void FreeFFTTables() = 0;
    virtual int Init() = 0;

    virtual ~CtezfFFT_If();

    // Fills the window buffer with the values of the given type.
    void CalculateWindow(_Fft_Windows_ window);
    // Bits needed for n: ceil(log2 n) (exact for powers of two), 0 for n <= 1.
    static int Log2(int n);
    // Copies the L window values to dst unless dst is null; returns L.
    int tezfGetWindow(float* dst) const;
    // Copies L values into the window; null zeroes it. The window is applied only when
    // the type given at creation was not kFftWindowNone.
    void tezfSetWindow(const float* src);

    int GetFFTLength() const { return m_iFFTLength; }
    int GetWindowLength() const { return m_iWindowLength; }
    _Fft_Windows_ GetWindowType() const { return m_eWindowType; }

    // FFT objects live in memory from tezAllocator.
    static void* operator new(std::size_t numBytes);
    static void operator delete(void* p);

protected:
    // Allocates the window (throws std::bad_alloc) and computes it.
    CtezfFFT_If(int windowLength, int padFactor, _Fft_Windows_ window);

    // Copies L samples from src (unless it is dst), zero-pads to N and applies the window.
    void prepareInput(float* dst, const float* src) const;

    int m_iFFTLength = 0;
    int m_iWindowLength = 0;
    float* m_pfWindow = nullptr;
    _Fft_Windows_ m_eWindowType = kFftWindowNone;

private:
    CtezfFFT_If(const CtezfFFT_If&) = delete;
    CtezfFFT_If& operator=(const CtezfFFT_If&) = delete;
};

// Checks the sizes every variant accepts: L a power of two and a multiple of 4, padFactor
// a power of two >= 1, N small enough for int indexing, and a known window type.
bool tezfFFTAreParametersValid(int windowLength, int padFactor, _Fft_Windows_ window);
