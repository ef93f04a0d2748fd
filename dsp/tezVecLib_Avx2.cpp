#include "dsp/tezVecLib_Avx2.h"

// Built with -mavx2 (see CMakeLists.txt): nothing here may be shared with other sources.
#if defined(TEZ_VECLIB_HAS_AVX2)
#include "dsp/tezVecLib_VectorLoops.h"

void tezfRealFindMax_Avx2(const float* x, float* outMax, int* outIdx, int n)
{
    VectorLoops::findMax<8>(x, outMax, outIdx, n);
}

void tezfRealSumOfShifted_Avx2(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                               int numTerms, int n)
{
    VectorLoops::sumOfShifted<8>(out, x, offsets, weights, ends, numTerms, n);
}
#endif
