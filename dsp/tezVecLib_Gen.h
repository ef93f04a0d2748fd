/*
 * Declares the portable variants of the vector routines. Each takes raw float arrays and an
 * element count. A routine writes either to a separate output pointer or, where the first array is
 * non-const and there is no output parameter, back into that first array. The SSE2 routines
 * declared elsewhere take the same parameter lists as their counterparts here.
 */
#pragma once

// Portable implementations of the vector routines (see tezVecLib.h for the contracts).
// Plain loops in index order: the results are the reference for every other variant.

float* tezfMalloc_Gen(int n);
// Takes the pointer by reference, so the call can change the caller's own variable and not just
// the memory it points to.
void tezfFree_Gen(float*& p);
void tezfSetZero_Gen(float* p, int n);
void tezfRealCalcMean_Gen(const float* x, float* out, int n);
void tezfRealCalcStd_Gen(const float* x, float* out, int n);
void tezfRealCalcRMS_Gen(const float* x, float* out, int n);
void tezfRealFindMax_Gen(const float* x, float* outMax, int* outIdx, int n);
void tezfRealFindMin_Gen(const float* x, float* outMin, int* outIdx, int n);
void tezfRealMaxVec_Gen(float* a, const float* b, int n);
void tezfRealAdd_I_Gen(float* a, const float* b, int n);
void tezfRealAddC_I_Gen(float* a, float v, int n);
void tezfRealSub_I_Gen(float* a, const float* b, int n);
void tezfRealMul_I_Gen(float* a, const float* b, int n);
void tezfRealMulC_I_Gen(float* a, float v, int n);
void tezfRealDiv_I_Gen(float* a, const float* b, int n);
void tezfRealMac_I_Gen(float* a, const float* b, const float* w, int n);
void tezfRealAbs_I_Gen(float* a, int n);
void tezfRealExp_I_Gen(float* a, int n);
void tezfRealSqrt_I_Gen(float* a, int n);
void tezfRealLn_I_Gen(float* a, int n, float floorValue, float replacement);
void tezfRealLThresh_I_Gen(float* a, int n, float t, float v);
void tezfRealHThresh_I_Gen(float* a, int n, float t, float v);
void tezfRealDotProduct_Gen(const float* a, const float* b, float* out, int n);
// With these same parameters, VectorLoops::sumOfShifted sets each out[i], for i below n, to the
// sum of x[offsets[t] + i] * weights[t]. The sum covers only the terms t whose ends[t] exceeds i,
// and it adds them in index order.
void tezfRealSumOfShifted_Gen(float* out, const float* x, const int* offsets, const float* weights, const int* ends,
                              int numTerms, int n);
void tezfRealSinCos_Gen(float* s, float* co, const float* x, int n);
void tezfPrincArg_Gen(float* out, const float* x, int n);
void tezfCompMergeReIm_Gen(float* packed, const float* re, const float* im, int N);
void tezfCompSplitReIm_Gen(float* re, float* im, const float* packed, int N);
void tezfCompAdd_I_Gen(float* a, const float* b, int n);
void tezfCompMul_I_Gen(float* a, const float* b, int n);
void tezfCompMac_I_Gen(float* acc, const float* a, const float* b, int n);
void tezfCompConj_I_Gen(float* a, int N);
void tezfCompAbs_Gen(float* out, const float* packed, int n);
void tezfCompPhase_Gen(float* out, const float* packed, int n);
void tezfCompDiv_I_Gen(float* a, const float* b, int n);
