#pragma once

// The vector variant for AVX2: eight floats at a time, only on x86-64 and only selected on a
// processor that has AVX2. Results are bit-identical to the portable routines (see
// tezVecLib.h for the contracts).

#if defined(__x86_64__)
#define TEZ_VECLIB_HAS_AVX2 1
void tezfRealFindMax_Avx2(const float* x, float* outMax, int* outIdx, int n);
void tezfRealSumOfShifted_Avx2(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                               int numTerms, int n);
#endif
