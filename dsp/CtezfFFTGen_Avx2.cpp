#include "dsp/CtezfFFTGen_Avx2.h"

// Built with -mavx2 (see CMakeLists.txt): nothing here may be shared with other sources.
#if defined(TEZ_FFT_HAS_AVX2)
#include "dsp/CtezfFFTVectorStages.h"

void tezfFFTMiddleStage_Avx2(int n, int l, float* a, const float* w)
{
    VectorStages<Quad>::middleStage(n, l, a, w);
}

void tezfFFTSplitStage_Avx2(int n, float* a, int nc, const float* c)
{
    VectorStages<Quad>::realSplitForward(n, a, nc, c);
}
#endif
