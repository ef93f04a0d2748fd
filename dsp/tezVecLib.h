#pragma once

#include "dsp/tezHandle.h"

// Float vector routines shared by both engines. Every routine is reached through a
// global function pointer that tezVecLibDispatcher fills with the variant in use, so
// callers never name a variant. Arrays are plain float* with an int length; a length
// below 1 returns without touching memory unless a routine says otherwise. Routines
// ending in _I work in place on their first argument. Pointers are not checked.
//
// Packed real spectrum of an even length N (portable, interleaved layout):
// [0] = DC, [1] = Nyquist (both real), [2k], [2k+1] = re, im of bin k for k = 1..N/2-1.

class CtezfFFT_If;
class CtezfCcf_If;

// Detected processor extension: -1 before detection, 0 for the portable routines, 1 for the
// SSE2 variant, 2 for the AVX2 variant.
typedef int UsedCPUExtension_t;

enum tezVecLibVersion_t : int
{
    kVecLibVersionMajor = 0,
    kVecLibVersionMinor = 1,
    kVecLibVersionPatch = 2,
    kVecLibVersionBuild = 3
};

// Window applied by the FFT objects before the transform.
enum _Fft_Windows_
{
    kFftWindowNone = 0,
    kFftWindowSine = 1,
    kFftWindowHann = 2,
    kFftWindowHamming = 3,
    kFftWindowBlackman = 4,
    kFftWindowTriangle = 5,
    kFftWindowTriangleSquared = 6,
    kFftWindowZero = 7
};

int tezVecLibGetVersion(tezVecLibVersion_t part);
const char* tezVecLibGetBuildDate();
UsedCPUExtension_t tezVecLibGetCPUType();

// Fills the routine pointers with the widest variant the processor runs. Only the first call
// in the process has an effect (the argument is ignored); it is made during static
// initialisation, before any thread starts, and the pointers hold the portable routines
// until then, so calling early or from several threads is safe.
void tezVecLibDispatcher(UsedCPUExtension_t extension);

// Float index of the real / imaginary part of complex element k of a packed spectrum.
typedef int (*tezIdx_t)(int k, int N);
int tezReIdxInterleaved(int k, int N);
int tezImIdxInterleaved(int k, int N);
int tezReIdxSeparate(int k, int N);
int tezImIdxSeparate(int k, int N);
extern tezIdx_t tezReIdx;
extern tezIdx_t tezImIdx;

// n floats from tezAllocator (uninitialised); throws std::bad_alloc.
typedef float* (*tezfMalloc_t)(int n);
// Frees through tezAllocator and sets p to null.
typedef void (*tezfFree_t)(float*& p);
typedef void (*tezfSetZero_t)(float* p, int n);
// out = sum / n, added in index order.
typedef void (*tezfRealCalcMean_t)(const float* x, float* out, int n);
// Sample standard deviation (divides by n - 1): needs n >= 2.
typedef void (*tezfRealCalcStd_t)(const float* x, float* out, int n);
typedef void (*tezfRealCalcRMS_t)(const float* x, float* out, int n);
// Max: starts at -1e37 and index 0, the later of equal values wins.
// Min: starts at 1e37 and index 0, the earlier of equal values wins.
// Both write their start values when n < 1.
typedef void (*tezfRealFindMax_t)(const float* x, float* outMax, int* outIdx, int n);
typedef void (*tezfRealFindMin_t)(const float* x, float* outMin, int* outIdx, int n);
typedef void (*tezfRealVecVec_I_t)(float* a, const float* b, int n);
typedef void (*tezfRealVecConst_I_t)(float* a, float v, int n);
typedef void (*tezfRealMac_I_t)(float* a, const float* b, const float* w, int n);
typedef void (*tezfRealVec_I_t)(float* a, int n);
// Values below floorValue become replacement before the logarithm.
typedef void (*tezfRealLn_I_t)(float* a, int n, float floorValue, float replacement);
// a[i] = v where a[i] < t (LThresh) or a[i] > t (HThresh).
typedef void (*tezfRealThresh_I_t)(float* a, int n, float t, float v);
typedef void (*tezfRealDotProduct_t)(const float* a, const float* b, float* out, int n);
// out[i] (i < n) = the sum over the terms t with i < ends[t] of x[i + offsets[t]] * weights[t],
// added in term order from 0: a filter whose taps stop at their own ends. out must not
// overlap what the terms read of x.
typedef void (*tezfRealSumOfShifted_t)(float* out, const float* x, const int* offsets, const float* weights,
                                       const int* ends, int numTerms, int n);
typedef void (*tezfRealSinCos_t)(float* s, float* co, const float* x, int n);
// Wraps phases to (-pi, pi].
typedef void (*tezfPrincArg_t)(float* out, const float* x, int n);
// re holds bins 0..N/2 (N/2 + 1 values), im bins 1..N/2-1 (N/2 - 1 values).
typedef void (*tezfCompMergeReIm_t)(float* packed, const float* re, const float* im, int N);
typedef void (*tezfCompSplitReIm_t)(float* re, float* im, const float* packed, int N);
// Packed spectra with n = N/2: DC and Nyquist as reals, bins 1..n-1 as complex numbers.
typedef void (*tezfCompVecVec_I_t)(float* a, const float* b, int n);
typedef void (*tezfCompMac_I_t)(float* acc, const float* a, const float* b, int n);
typedef void (*tezfCompConj_I_t)(float* a, int N);
// n = N/2 values: out[0] for DC, out[k] for bin k; the Nyquist value is not output.
typedef void (*tezfCompToReal_t)(float* out, const float* packed, int n);

typedef int (*tezfFFTCreateInstance_t)(CtezfFFT_If*& out, int windowLength, int padFactor, _Fft_Windows_ window);
typedef int (*tezfFFTDestroyInstance_t)(CtezfFFT_If*& fft);
typedef int (*tezfCCFCreateInstance_t)(CtezfCcf_If*& out, int maxLength, int normalise);
typedef int (*tezfCCFDestroyInstance_t)(CtezfCcf_If*& ccf);

extern tezfMalloc_t tezfMalloc;
extern tezfFree_t tezfFree;
extern tezfSetZero_t tezfSetZero;
extern tezfRealCalcMean_t tezfRealCalcMean;
extern tezfRealCalcStd_t tezfRealCalcStd;
extern tezfRealCalcRMS_t tezfRealCalcRMS;
extern tezfRealFindMax_t tezfRealFindMax;
extern tezfRealFindMin_t tezfRealFindMin;
extern tezfRealVecVec_I_t tezfRealMaxVec;
extern tezfRealVecVec_I_t tezfRealAdd_I;
extern tezfRealVecConst_I_t tezfRealAddC_I;
extern tezfRealVecVec_I_t tezfRealSub_I;
extern tezfRealVecVec_I_t tezfRealMul_I;
extern tezfRealVecConst_I_t tezfRealMulC_I;
extern tezfRealVecVec_I_t tezfRealDiv_I;
extern tezfRealMac_I_t tezfRealMac_I;
extern tezfRealVec_I_t tezfRealAbs_I;
extern tezfRealVec_I_t tezfRealExp_I;
extern tezfRealVec_I_t tezfRealSqrt_I;
extern tezfRealLn_I_t tezfRealLn_I;
extern tezfRealThresh_I_t tezfRealLThresh_I;
extern tezfRealThresh_I_t tezfRealHThresh_I;
extern tezfRealDotProduct_t tezfRealDotProduct;
extern tezfRealSumOfShifted_t tezfRealSumOfShifted;
extern tezfRealSinCos_t tezfRealSinCos;
extern tezfPrincArg_t tezfPrincArg;
extern tezfCompMergeReIm_t tezfCompMergeReIm;
extern tezfCompSplitReIm_t tezfCompSplitReIm;
// Adds 2n floats.
extern tezfCompVecVec_I_t tezfCompAdd_I;
extern tezfCompVecVec_I_t tezfCompMul_I;
extern tezfCompMac_I_t tezfCompMac_I;
extern tezfCompConj_I_t tezfCompConj_I;
// Magnitudes: out[0] = |DC|.
extern tezfCompToReal_t tezfCompAbs;
// Phases atan2(im, re) in [-pi, pi], 0 for a zero bin; out[0] is 0 or pi by the DC sign.
extern tezfCompToReal_t tezfCompPhase;
// a /= b with the packed rules (DC and Nyquist as reals).
extern tezfCompVecVec_I_t tezfCompDiv_I;

// FFT objects of the active variant (see CtezfFFT_If).
extern tezfFFTCreateInstance_t tezfFFTCreateInstance;
extern tezfFFTDestroyInstance_t tezfFFTDestroyInstance;
// Sole owner of an FFT object; fill it with tezCreateInto(handle, tezfFFTCreateInstance, ...).
using tezfFFTHandle = tezHandle<CtezfFFT_If, &tezfFFTDestroyInstance>;

// Cross-correlation objects (one variant only). Defined with the cross-correlation
// class, so programs that never correlate do not link it.
extern tezfCCFCreateInstance_t tezfCCFCreateInstance;
extern tezfCCFDestroyInstance_t tezfCCFDestroyInstance;
