/*
 * Thin SSE2 entry points that instantiate the shared VectorLoops templates at four lanes, one
 * 16-byte vector of floats.
 */
#include "dsp/tezVecLib_Sse2.h"

#include "dsp/tezVecLib_VectorLoops.h"

void tezfRealFindMax_Sse2(const float* x, float* outMax, int* outIdx, int n)
{
    VectorLoops::findMax<4>(x, outMax, outIdx, n);
}

void tezfRealSumOfShifted_Sse2(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                               int numTerms, int n)
{
    VectorLoops::sumOfShifted<4>(out, x, offsets, weights, ends, numTerms, n);
}
