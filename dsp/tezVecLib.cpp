/*
 * Defines the global routine pointers of the vector library and fills them once per process. Each
 * pointer is statically initialised to its portable routine. A static initialiser in this unit
 * then calls tezVecLibDispatcher, which under std::call_once restores the portable set and lets
 * selectVectorRoutines swap in the SSE2 or AVX2 variants of the maximum search and the shifted
 * sum. The detected extension is kept for tezVecLibGetCPUType, and the index functions map complex
 * element k to float offsets for the interleaved or separate layout.
 */
#include "dsp/tezVecLib.h"

#include "dsp/CtezfFFTGen.h"
#include "dsp/tezVecLib_Avx2.h"
#include "dsp/tezVecLib_Gen.h"
#include "dsp/tezVecLib_Sse2.h"

#include <mutex>

// Every pointer starts on its portable routine (constant initialisation), so a routine
// called during another unit's static initialisation, before the dispatcher, still works.
tezIdx_t tezReIdx = tezReIdxInterleaved;
tezIdx_t tezImIdx = tezImIdxInterleaved;

tezfMalloc_t tezfMalloc = tezfMalloc_Gen;
tezfFree_t tezfFree = tezfFree_Gen;
tezfSetZero_t tezfSetZero = tezfSetZero_Gen;
tezfRealCalcMean_t tezfRealCalcMean = tezfRealCalcMean_Gen;
tezfRealCalcStd_t tezfRealCalcStd = tezfRealCalcStd_Gen;
tezfRealCalcRMS_t tezfRealCalcRMS = tezfRealCalcRMS_Gen;
tezfRealFindMax_t tezfRealFindMax = tezfRealFindMax_Gen;
tezfRealFindMin_t tezfRealFindMin = tezfRealFindMin_Gen;
tezfRealVecVec_I_t tezfRealMaxVec = tezfRealMaxVec_Gen;
tezfRealVecVec_I_t tezfRealAdd_I = tezfRealAdd_I_Gen;
tezfRealVecConst_I_t tezfRealAddC_I = tezfRealAddC_I_Gen;
tezfRealVecVec_I_t tezfRealSub_I = tezfRealSub_I_Gen;
tezfRealVecVec_I_t tezfRealMul_I = tezfRealMul_I_Gen;
tezfRealVecConst_I_t tezfRealMulC_I = tezfRealMulC_I_Gen;
tezfRealVecVec_I_t tezfRealDiv_I = tezfRealDiv_I_Gen;
tezfRealMac_I_t tezfRealMac_I = tezfRealMac_I_Gen;
tezfRealVec_I_t tezfRealAbs_I = tezfRealAbs_I_Gen;
tezfRealVec_I_t tezfRealExp_I = tezfRealExp_I_Gen;
tezfRealVec_I_t tezfRealSqrt_I = tezfRealSqrt_I_Gen;
tezfRealLn_I_t tezfRealLn_I = tezfRealLn_I_Gen;
tezfRealThresh_I_t tezfRealLThresh_I = tezfRealLThresh_I_Gen;
tezfRealThresh_I_t tezfRealHThresh_I = tezfRealHThresh_I_Gen;
tezfRealDotProduct_t tezfRealDotProduct = tezfRealDotProduct_Gen;
tezfRealSumOfShifted_t tezfRealSumOfShifted = tezfRealSumOfShifted_Gen;
tezfRealSinCos_t tezfRealSinCos = tezfRealSinCos_Gen;
tezfPrincArg_t tezfPrincArg = tezfPrincArg_Gen;
tezfCompMergeReIm_t tezfCompMergeReIm = tezfCompMergeReIm_Gen;
tezfCompSplitReIm_t tezfCompSplitReIm = tezfCompSplitReIm_Gen;
tezfCompVecVec_I_t tezfCompAdd_I = tezfCompAdd_I_Gen;
tezfCompVecVec_I_t tezfCompMul_I = tezfCompMul_I_Gen;
tezfCompMac_I_t tezfCompMac_I = tezfCompMac_I_Gen;
tezfCompConj_I_t tezfCompConj_I = tezfCompConj_I_Gen;
tezfCompToReal_t tezfCompAbs = tezfCompAbs_Gen;
tezfCompToReal_t tezfCompPhase = tezfCompPhase_Gen;
tezfCompVecVec_I_t tezfCompDiv_I = tezfCompDiv_I_Gen;
tezfFFTCreateInstance_t tezfFFTCreateInstance = tezfFFTCreateInstance_Gen;
tezfFFTDestroyInstance_t tezfFFTDestroyInstance = tezfFFTDestroyInstance_Gen;

namespace
{
// Stays -1 until the dispatcher has run, so a call to tezVecLibGetCPUType from an earlier static
// initialiser answers -1.
UsedCPUExtension_t detectedExtension = -1;
std::once_flag dispatchOnce;

void selectPortableRoutines()
{
    // Rewrites every pointer with the same value as its initialiser, so the vector selection below
    // always starts from the full portable set.
    tezReIdx = tezReIdxInterleaved;
    tezImIdx = tezImIdxInterleaved;

    tezfMalloc = tezfMalloc_Gen;
    tezfFree = tezfFree_Gen;
    tezfSetZero = tezfSetZero_Gen;
    tezfRealCalcMean = tezfRealCalcMean_Gen;
    tezfRealCalcStd = tezfRealCalcStd_Gen;
    tezfRealCalcRMS = tezfRealCalcRMS_Gen;
    tezfRealFindMax = tezfRealFindMax_Gen;
    tezfRealFindMin = tezfRealFindMin_Gen;
    tezfRealMaxVec = tezfRealMaxVec_Gen;
    tezfRealAdd_I = tezfRealAdd_I_Gen;
    tezfRealAddC_I = tezfRealAddC_I_Gen;
    tezfRealSub_I = tezfRealSub_I_Gen;
    tezfRealMul_I = tezfRealMul_I_Gen;
    tezfRealMulC_I = tezfRealMulC_I_Gen;
    tezfRealDiv_I = tezfRealDiv_I_Gen;
    tezfRealMac_I = tezfRealMac_I_Gen;
    tezfRealAbs_I = tezfRealAbs_I_Gen;
    tezfRealExp_I = tezfRealExp_I_Gen;
    tezfRealSqrt_I = tezfRealSqrt_I_Gen;
    tezfRealLn_I = tezfRealLn_I_Gen;
    tezfRealLThresh_I = tezfRealLThresh_I_Gen;
    tezfRealHThresh_I = tezfRealHThresh_I_Gen;
    tezfRealDotProduct = tezfRealDotProduct_Gen;
    tezfRealSumOfShifted = tezfRealSumOfShifted_Gen;
    tezfRealSinCos = tezfRealSinCos_Gen;
    tezfPrincArg = tezfPrincArg_Gen;
    tezfCompMergeReIm = tezfCompMergeReIm_Gen;
    tezfCompSplitReIm = tezfCompSplitReIm_Gen;
    tezfCompAdd_I = tezfCompAdd_I_Gen;
    tezfCompMul_I = tezfCompMul_I_Gen;
    tezfCompMac_I = tezfCompMac_I_Gen;
    tezfCompConj_I = tezfCompConj_I_Gen;
    tezfCompAbs = tezfCompAbs_Gen;
    tezfCompPhase = tezfCompPhase_Gen;
    tezfCompDiv_I = tezfCompDiv_I_Gen;
    tezfFFTCreateInstance = tezfFFTCreateInstance_Gen;
    tezfFFTDestroyInstance = tezfFFTDestroyInstance_Gen;
}

// Our own vector variants replace the routines they have; the rest stay portable.
UsedCPUExtension_t selectVectorRoutines()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Fills the processor data that __builtin_cpu_supports reads; this is needed because the code
    // runs during static initialisation, before main.
    __builtin_cpu_init();
#if defined(TEZ_VECLIB_HAS_AVX2)
    if (__builtin_cpu_supports("avx2"))
    {
        tezfRealFindMax = tezfRealFindMax_Avx2;
        tezfRealSumOfShifted = tezfRealSumOfShifted_Avx2;
        return 2;
    }
#endif
    // SSE2 is part of every x86-64 processor, so without AVX2 this variant is chosen with no test.
    tezfRealFindMax = tezfRealFindMax_Sse2;
    tezfRealSumOfShifted = tezfRealSumOfShifted_Sse2;
    return 1;
#else
    // Other targets keep every portable routine.
    return 0;
#endif
}

// Selects before main, so no thread reads a pointer while it changes.
[[maybe_unused]] const bool selectedAtStart = [] {
    // The argument is ignored; this lambda runs once, when this unit's statics are initialised.
    tezVecLibDispatcher(-1);
    return true;
}();
}

int tezReIdxInterleaved(int k, int)
{
    // Interleaved layout: element 3 sits at floats 6 and 7; N is unused.
    return 2 * k;
}

int tezImIdxInterleaved(int k, int)
{
    return 2 * k + 1;
}

int tezReIdxSeparate(int k, int)
{
    return k;
}

// Separate layout: all real parts first, then the imaginary parts at offset N; with N = 8, element
// 3 is at floats 3 and 11.
int tezImIdxSeparate(int k, int N)
{
    return k + N;
}

int tezVecLibGetVersion(tezVecLibVersion_t part)
{
    // Each part maps to a fixed number; a value outside the enum falls through to the final
    // return.
    switch (part)
    {
        case kVecLibVersionMajor: return 3;
        case kVecLibVersionMinor: return 1;
        case kVecLibVersionPatch: return 6;
        case kVecLibVersionBuild: return 27522;
    }
    return 3;
}

const char* tezVecLibGetBuildDate()
{
    return "Dec 16 2021";
}

UsedCPUExtension_t tezVecLibGetCPUType()
{
    return detectedExtension;
}

// No platform vector library is built here: the portable routines, and our own vector
// variants where the processor runs them.
void tezVecLibDispatcher(UsedCPUExtension_t)
{
    // Only the first call runs the lambda, and later calls with any argument return at once.
    // detectedExtension is written after the pointers are set.
    std::call_once(dispatchOnce, [] {
        selectPortableRoutines();
        detectedExtension = selectVectorRoutines();
    });
}
