#pragma once

// The portable FFT's radix-4 middle stage (Ooura's cftmdl) on the complex array a of n floats
// with quarter span l and twiddles w: the portable routine two complex values at a time, the
// AVX2 one four (l a multiple of 8, selected only on a processor that has AVX2). The same
// floats from both.
void tezfFFTMiddleStage_Gen(int n, int l, float* a, const float* w);

#if defined(__x86_64__)
#define TEZ_FFT_HAS_AVX2 1
void tezfFFTMiddleStage_Avx2(int n, int l, float* a, const float* w);
#endif
