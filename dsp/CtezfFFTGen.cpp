/*
 * Implements CtezfFFT_If as a real FFT: tezfFFT turns dst in place into a packed spectrum, and
 * tezfIFFT runs the inverse on a copy in m_pfWork. The object owns three tezAllocator buffers: the
 * table ip, the twiddle-plus-cosine table w, and the work area. ip[0] and ip[1] hold the sizes of
 * the two parts of w and start at 0, so the first transform fills them. For n > 4 a transform runs
 * bit reversal, the complex butterfly stages and the real split step, choosing AVX2 or generic
 * stages on each call where AVX2 is built in. The lazily filled tables and the shared work buffer
 * allow one call at a time per object.
 */
#include "dsp/CtezfFFTGen.h"

#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"
#include "dsp/tezVecLib.h"

#include "dsp/CtezfFFTGen_Avx2.h"
#include "dsp/CtezfFFTVectorStages.h"

#include <cmath>
#include <cstring>

// Ooura, "General Purpose FFT Package" (fft4g.c): radix-4 complex butterflies over a
// bit-reversed array, plus the real-to-complex split step. Only rdft and what it calls.
namespace
{
// Permutes n floats, taken as n/2 complex pairs, into bit-reversed order in place. The first loop
// fills ip with float offsets; for n = 512 it ends with m = 8, l = 64 and ip = 0, 256, 128, 384,
// 64, 320, 192, 448.
void bitrv2(int n, int* ip, float* a)
{
    ip[0] = 0;
    int l = n;
    int m = 1;
    while ((m << 3) < l)
    {
        l >>= 1;
        for (int j = 0; j < m; j++)
            ip[m + j] = ip[j] + l;
        m <<= 1;
    }
    const int m2 = 2 * m;
    auto swapPair = [a](int j1, int k1) {
        const float xr = a[j1], xi = a[j1 + 1];
        a[j1] = a[k1];
        a[j1 + 1] = a[k1 + 1];
        a[k1] = xr;
        a[k1 + 1] = xi;
    };
    // When l = 8m, as for n = 512, an extra factor of two remains, so each pair j < k gives four
    // swaps and the diagonal j = k still needs one swap at offset m2. Otherwise, as for n = 1024
    // with m = 16 and l = 64, each pair gives two swaps and diagonal elements stay where they are.
    if ((m << 3) == l)
    {
        for (int k = 0; k < m; k++)
        {
            for (int j = 0; j < k; j++)
            {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                swapPair(j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swapPair(j1, k1);
                j1 += m2;
                k1 -= m2;
                swapPair(j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swapPair(j1, k1);
            }
            const int j1 = 2 * k + m2 + ip[k];
            swapPair(j1, j1 + m2);
        }
    }
    else
    {
        for (int k = 1; k < m; k++)
        {
            for (int j = 0; j < k; j++)
            {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                swapPair(j1, k1);
                j1 += m2;
                k1 += m2;
                swapPair(j1, k1);
            }
        }
    }
}

// Fills nw floats with cos, sin pairs at angles j·δ, where δ = (π/4)/(nw/2). Entries past π/4 come
// from cos(π/2 − x) = sin x and are written at nw − j; bitrv2 then reorders the table into the
// order the stages read it.
void makewt(int nw, int* ip, float* w)
{
    ip[0] = nw;
    // ip[0] records the twiddle count; resetting ip[1] to 1 makes ensureTables rebuild the cosine
    // table next, for any n > 4.
    ip[1] = 1;
    if (nw > 2)
    {
        const int nwh = nw >> 1;
        const float delta = std::atan(1.0f) / static_cast<float>(nwh);
        w[0] = 1;
        w[1] = 0;
        w[nwh] = std::cos(delta * static_cast<float>(nwh));
        w[nwh + 1] = w[nwh];
        if (nwh > 2)
        {
            for (int j = 2; j < nwh; j += 2)
            {
                const float x = std::cos(delta * static_cast<float>(j));
                const float y = std::sin(delta * static_cast<float>(j));
                w[j] = x;
                w[j + 1] = y;
                w[nw - j] = y;
                w[nw - j + 1] = x;
            }
            bitrv2(nw, ip + 2, w);
        }
    }
}

// Builds nc halved cosines and sines at angles j·δ, where δ = (π/4)/(nc/2); the split steps read
// them through w + nw, and ip[1] records nc.
void makect(int nc, int* ip, float* c)
{
    ip[1] = nc;
    if (nc > 1)
    {
        const int nch = nc >> 1;
        const float delta = std::atan(1.0f) / static_cast<float>(nch);
        c[0] = std::cos(delta * static_cast<float>(nch));
        c[nch] = 0.5f * c[0];
        for (int j = 1; j < nch; j++)
        {
            c[j] = 0.5f * std::cos(delta * static_cast<float>(j));
            c[nc - j] = 0.5f * std::sin(delta * static_cast<float>(j));
        }
    }
}

// First radix-4 stage, over groups of 16 floats. The first group needs only the π/4 rotation,
// whose cosine and sine are equal, so w[2] is the only value it reads.
void cft1st(int n, float* a, const float* w)
{
    float x0r = a[0] + a[2];
    float x0i = a[1] + a[3];
    float x1r = a[0] - a[2];
    float x1i = a[1] - a[3];
    float x2r = a[4] + a[6];
    float x2i = a[5] + a[7];
    float x3r = a[4] - a[6];
    float x3i = a[5] - a[7];
    a[0] = x0r + x2r;
    a[1] = x0i + x2i;
    a[4] = x0r - x2r;
    a[5] = x0i - x2i;
    a[2] = x1r - x3i;
    a[3] = x1i + x3r;
    a[6] = x1r + x3i;
    a[7] = x1i - x3r;
    float wk1r = w[2];
    x0r = a[8] + a[10];
    x0i = a[9] + a[11];
    x1r = a[8] - a[10];
    x1i = a[9] - a[11];
    x2r = a[12] + a[14];
    x2i = a[13] + a[15];
    x3r = a[12] - a[14];
    x3i = a[13] - a[15];
    a[8] = x0r + x2r;
    a[9] = x0i + x2i;
    a[12] = x2i - x0i;
    a[13] = x0r - x2r;
    x0r = x1r - x3i;
    x0i = x1i + x3r;
    a[10] = wk1r * (x0r - x0i);
    a[11] = wk1r * (x0r + x0i);
    x0r = x3i + x1r;
    x0i = x3r - x1i;
    a[14] = wk1r * (x0i - x0r);
    a[15] = wk1r * (x0i + x0r);
    int k1 = 0;
    for (int j = 16; j < n; j += 16)
    {
        k1 += 2;
        const int k2 = 2 * k1;
        const float wk2r = w[k1];
        const float wk2i = w[k1 + 1];
        wk1r = w[k2];
        float wk1i = w[k2 + 1];
        // Triple-angle twiddles are built from the single and double ones: cos 3θ = cos θ − 2 sin
        // 2θ sin θ and sin 3θ = 2 sin 2θ cos θ − sin θ.
        float wk3r = wk1r - 2 * wk2i * wk1i;
        float wk3i = 2 * wk2i * wk1r - wk1i;
        x0r = a[j] + a[j + 2];
        x0i = a[j + 1] + a[j + 3];
        x1r = a[j] - a[j + 2];
        x1i = a[j + 1] - a[j + 3];
        x2r = a[j + 4] + a[j + 6];
        x2i = a[j + 5] + a[j + 7];
        x3r = a[j + 4] - a[j + 6];
        x3i = a[j + 5] - a[j + 7];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 4] = wk2r * x0r - wk2i * x0i;
        a[j + 5] = wk2r * x0i + wk2i * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 2] = wk1r * x0r - wk1i * x0i;
        a[j + 3] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 6] = wk3r * x0r - wk3i * x0i;
        a[j + 7] = wk3r * x0i + wk3i * x0r;
        // The second group's double angle is the first's plus π/2, so its (cos, sin) is (−wk2i,
        // wk2r); wk2r therefore replaces wk2i in the triple-angle formulas and in the rotation
        // below.
        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;
        x0r = a[j + 8] + a[j + 10];
        x0i = a[j + 9] + a[j + 11];
        x1r = a[j + 8] - a[j + 10];
        x1i = a[j + 9] - a[j + 11];
        x2r = a[j + 12] + a[j + 14];
        x2i = a[j + 13] + a[j + 15];
        x3r = a[j + 12] - a[j + 14];
        x3i = a[j + 13] - a[j + 15];
        a[j + 8] = x0r + x2r;
        a[j + 9] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 12] = -wk2i * x0r - wk2r * x0i;
        a[j + 13] = -wk2i * x0i + wk2r * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 10] = wk1r * x0r - wk1i * x0i;
        a[j + 11] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 14] = wk3r * x0r - wk3i * x0i;
        a[j + 15] = wk3r * x0i + wk3i * x0r;
    }
}

// Two complex values (re, im, re, im) per vector (see CtezfFFTVectorStages.h).
typedef VectorStages<Pair> PairStages;

// The middle stages four values at a time where the processor has AVX2, else two.
void cftmdl(int n, int l, float* a, const float* w)
{
#if defined(TEZ_FFT_HAS_AVX2)
    if (tezVecLibGetCPUType() == 2)
    {
        tezfFFTMiddleStage_Avx2(n, l, a, w);
        return;
    }
#endif
    tezfFFTMiddleStage_Gen(n, l, a, w);
}

// Runs cft1st and cftmdl stages; leaves the last stage (radix 4 or 2) to the caller.
int cftStages(int n, float* a, const float* w)
{
    // Returns the stride left for the last stage. n = 64 runs cft1st and one cftmdl and returns
    // 32, giving radix 2 since 4 · 32 ≠ 64; n = 128 returns 32, giving radix 4; n = 8 and n = 4
    // skip every stage and return 2.
    int l = 2;
    if (n > 8)
    {
        cft1st(n, a, w);
        l = 8;
        while ((l << 2) < n)
        {
            cftmdl(n, l, a, w);
            l <<= 2;
        }
    }
    return l;
}

void cftfsub(int n, float* a, const float* w)
{
    const int l = cftStages(n, a, w);
    if ((l << 2) == n)
    {
        // plainButterflies handles two complex values per call, so j steps by 4; l is a multiple
        // of 4 whenever l ≥ 8.
        if (l % 4 == 0)
            for (int j = 0; j < l; j += 4)
                PairStages::plainButterflies(a, j, l);
        else // n = 8: a single butterfly
            for (int j = 0; j < l; j += 2)
            {
                const int j1 = j + l;
                const int j2 = j1 + l;
                const int j3 = j2 + l;
                const float x0r = a[j] + a[j1];
                const float x0i = a[j + 1] + a[j1 + 1];
                const float x1r = a[j] - a[j1];
                const float x1i = a[j + 1] - a[j1 + 1];
                const float x2r = a[j2] + a[j3];
                const float x2i = a[j2 + 1] + a[j3 + 1];
                const float x3r = a[j2] - a[j3];
                const float x3i = a[j2 + 1] - a[j3 + 1];
                a[j] = x0r + x2r;
                a[j + 1] = x0i + x2i;
                a[j2] = x0r - x2r;
                a[j2 + 1] = x0i - x2i;
                a[j1] = x1r - x3i;
                a[j1 + 1] = x1i + x3r;
                a[j3] = x1r + x3i;
                a[j3 + 1] = x1i - x3r;
            }
    }
    else
    {
        for (int j = 0; j < l; j += 2)
        {
            const int j1 = j + l;
            const float x0r = a[j] - a[j1];
            const float x0i = a[j + 1] - a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] += a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

// The forward stages with a conjugated last stage; the caller conjugates the input.
void cftbsub(int n, float* a, const float* w)
{
    // Uses the same butterflies as cftfsub's last stage, but every imaginary output comes out
    // negated while the real outputs are unchanged, which conjugates the result back.
    const int l = cftStages(n, a, w);
    if ((l << 2) == n)
    {
        for (int j = 0; j < l; j += 2)
        {
            const int j1 = j + l;
            const int j2 = j1 + l;
            const int j3 = j2 + l;
            const float x0r = a[j] + a[j1];
            const float x0i = -a[j + 1] - a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = -a[j + 1] + a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i - x2i;
            a[j2] = x0r - x2r;
            a[j2 + 1] = x0i + x2i;
            a[j1] = x1r - x3i;
            a[j1 + 1] = x1i - x3r;
            a[j3] = x1r + x3i;
            a[j3 + 1] = x1i + x3r;
        }
    }
    else
    {
        for (int j = 0; j < l; j += 2)
        {
            const int j1 = j + l;
            const float x0r = a[j] - a[j1];
            const float x0i = -a[j + 1] + a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] = -a[j + 1] - a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

// The split step four values at a time where the processor has AVX2, else two.
void rftfsub(int n, float* a, int nc, const float* c)
{
#if defined(TEZ_FFT_HAS_AVX2)
    if (tezVecLibGetCPUType() == 2)
    {
        tezfFFTSplitStage_Avx2(n, a, nc, c);
        return;
    }
#endif
    tezfFFTSplitStage_Gen(n, a, nc, c);
}

// Inverse split step for input in the e^(-i) convention. It leaves the array conjugated
// for cftbsub, as the published routine does for its own sign convention.
void rftbsub(int n, float* a, int nc, const float* c)
{
    a[1] = -a[1];
    const int m = n >> 1;
    // ks is the step through the cosine table per bin: n = 16 with nc = 4 gives m = 8, ks = 1, and
    // kk = 1, 2, 3 for j = 2, 4, 6.
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        // Bin j/2 and its mirror (n − j)/2 are updated together; j stops below n/2, so bin n/4, at
        // index n/2, is never touched here.
        const int k = n - j;
        kk += ks;
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = a[j] - a[k];
        const float xi = a[j + 1] + a[k + 1];
        const float yr = wkr * xr - wki * xi;
        const float yi = wkr * xi + wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
}

// Tables are rebuilt only when n exceeds what they cover (4 · nw twiddles and 4 · nc cosines).
// Starting from ip[0] = ip[1] = 0, a first call with n = 1024 writes 256 twiddles, then 256
// cosines at w + 256.
void ensureTables(int n, int* ip, float* w)
{
    int nw = ip[0];
    if (n > (nw << 2))
    {
        nw = n >> 2;
        makewt(nw, ip, w);
    }
    const int nc = ip[1];
    if (n > (nc << 2))
        makect(n >> 2, ip, w + nw);
}

// Leaves a[0] = DC, a[1] = Nyquist and bin k at a[2k], a[2k + 1], the interleaved layout that
// ComplexVector::copyFftOutputFrom reads. For n ≤ 4 there is no bit reversal or split step.
void rdftForward(int n, float* a, int* ip, float* w)
{
    ensureTables(n, ip, w);
    const int nw = ip[0];
    const int nc = ip[1];
    if (n > 4)
    {
        bitrv2(n, ip + 2, a);
        cftfsub(n, a, w);
        rftfsub(n, a, nc, w + nw);
    }
    else
        cftfsub(n, a, w);
    // The split loop skips bin n/4, so the sign of its imaginary part at n/2 + 1 is set here.
    a[(n >> 1) + 1] = -a[(n >> 1) + 1];
    // Folds the two reals in a[0] and a[1] into DC and Nyquist: 5 and 1 become 6 and 4.
    const float xi = a[0] - a[1];
    a[0] += a[1];
    a[1] = xi;
}

// Gives n/2 times the signal.
void rdftInverse(int n, float* a, int* ip, float* w)
{
    ensureTables(n, ip, w);
    const int nw = ip[0];
    const int nc = ip[1];
    a[(n >> 1) + 1] = -a[(n >> 1) + 1];
    // Undoes the forward fold with a halving: DC 6 and Nyquist 4 give a[1] = 1, then a[0] = 5.
    a[1] = 0.5f * (a[0] - a[1]);
    a[0] -= a[1];
    if (n > 4)
    {
        rftbsub(n, a, nc, w + nw);
        // rftbsub does not reach index n/2 + 1, so that value is negated here to enter cftbsub
        // conjugated like the rest of the array.
        a[(n >> 1) + 1] = -a[(n >> 1) + 1];
        bitrv2(n, ip + 2, a);
        cftbsub(n, a, w);
    }
    else
        cftfsub(n, a, w);
}

int bitReversalTableLength(int n)
{
    // ip[0] and ip[1] hold the table sizes and the remaining entries hold bitrv2's offsets; n =
    // 1024 gives 2 + 22 = 24 entries, of which bitrv2 uses 16.
    return 2 + static_cast<int>(std::sqrt(static_cast<double>(n / 2)));
}
}

CtezfFFTGen::CtezfFFTGen(int windowLength, int padFactor, _Fft_Windows_ window)
    : CtezfFFT_If(windowLength, padFactor, window)
{
    // If an allocation throws, the buffers already obtained are released before the exception
    // propagates.
    try
    {
        BuildFFTTables();
    }
    catch (...)
    {
        FreeFFTTables();
        throw;
    }
}

CtezfFFTGen::~CtezfFFTGen()
{
    FreeFFTTables();
}

int CtezfFFTGen::Init()
{
    // Nothing to do here: the buffers exist after construction, and the first transform fills the
    // tables.
    return tezDspError::kNoError;
}

void CtezfFFTGen::BuildFFTTables()
{
    const int n = m_iFFTLength;
    const int ipLength = bitReversalTableLength(n);
    m_piBitReversal = static_cast<int*>(tezAllocator::malloc(ipLength * static_cast<int>(sizeof(int)), 8));
    // Zero sizes mark both tables as empty, so ensureTables fills them on the first transform.
    m_piBitReversal[0] = 0;
    m_piBitReversal[1] = 0;
    // Allocates n/4*5 + 1 floats, of which ensureTables uses nw + nc = n/2.
    m_pfTwiddles = static_cast<float*>(tezAllocator::malloc((n / 4 * 5 + 1) * static_cast<int>(sizeof(float)), 8));
    m_pfWork = static_cast<float*>(tezAllocator::malloc(n * static_cast<int>(sizeof(float)), 8));
}

void CtezfFFTGen::FreeFFTTables()
{
    tezAllocator::free(m_piBitReversal);
    tezAllocator::free(m_pfTwiddles);
    tezAllocator::free(m_pfWork);
    m_piBitReversal = nullptr;
    m_pfTwiddles = nullptr;
    m_pfWork = nullptr;
}

void tezfFFTMiddleStage_Gen(int n, int l, float* a, const float* w)
{
    PairStages::middleStage(n, l, a, w);
}

void tezfFFTSplitStage_Gen(int n, float* a, int nc, const float* c)
{
    PairStages::realSplitForward(n, a, nc, c);
}

int CtezfFFTGen::tezfFFT(float* dst, const float* src)
{
    // prepareInput must leave the n input floats in dst, which rdftForward then overwrites in
    // place with the packed spectrum.
    prepareInput(dst, src);
    rdftForward(m_iFFTLength, dst, m_piBitReversal, m_pfTwiddles);
    return tezDspError::kNoError;
}

int CtezfFFTGen::tezfIFFT(float* dst, const float* src)
{
    // Working in m_pfWork leaves src unchanged and lets dst hold only m_iWindowLength floats;
    // because this buffer is shared, each object handles one call at a time.
    std::memcpy(m_pfWork, src, sizeof(float) * static_cast<size_t>(m_iFFTLength));
    rdftInverse(m_iFFTLength, m_pfWork, m_piBitReversal, m_pfTwiddles);
    // Doubling turns rdftInverse's n/2 times the signal into n times the signal, which callers
    // divide out; tezfCcf scales by 1 / size.
    for (int i = 0; i < m_iWindowLength; ++i)
        dst[i] = m_pfWork[i] * 2.0f;
    return tezDspError::kNoError;
}

int tezfFFTCreateInstance_Gen(CtezfFFT_If*& out, int windowLength, int padFactor, _Fft_Windows_ window)
{
    out = nullptr;
    if (! tezfFFTAreParametersValid(windowLength, padFactor, window))
        return tezDspError::kInvalidParamError;
    // new may throw, and so may the constructor through its rethrow; out stays null in that case.
    out = new CtezfFFTGen(windowLength, padFactor, window);
    return tezDspError::kNoError;
}

int tezfFFTDestroyInstance_Gen(CtezfFFT_If*& fft)
{
    // A null pointer, or an object of another implementation, fails the cast and is left
    // untouched.
    if (dynamic_cast<CtezfFFTGen*>(fft) == nullptr)
        return tezDspError::kInvalidParamError;
    delete fft;
    fft = nullptr;
    return tezDspError::kNoError;
}
