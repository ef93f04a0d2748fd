#pragma once

// The portable FFT's radix-4 middle stage (Ooura's cftmdl) on the complex array a of n floats
// with quarter span l and twiddles w, and its real split step (rftfsub) on the n floats of a
// with nc cosines c: the portable routines two complex values at a time, the AVX2 ones four
// (l a multiple of 8, selected only on a processor that has AVX2). The same floats from both.
void tezfFFTMiddleStage_Gen(int n, int l, float* a, const float* w);
void tezfFFTSplitStage_Gen(int n, float* a, int nc, const float* c);

#if defined(__x86_64__)
#define TEZ_FFT_HAS_AVX2 1
void tezfFFTMiddleStage_Avx2(int n, int l, float* a, const float* w);
void tezfFFTSplitStage_Avx2(int n, float* a, int nc, const float* c);
#endif
