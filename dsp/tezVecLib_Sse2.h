#pragma once

// The vector variant for SSE2 (every x86-64 processor): four floats at a time. Results are
// bit-identical to the portable routines (see tezVecLib.h for the contracts).

void tezfRealFindMax_Sse2(const float* x, float* outMax, int* outIdx, int n);
void tezfRealSumOfShifted_Sse2(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                               int numTerms, int n);
