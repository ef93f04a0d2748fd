#pragma once

// The radix-4 middle stages and the real split step of the portable FFT over a GCC vector of
// 4 or 8 floats (two or four complex values, re, im, re, im, ...), compiled by the portable
// source and by the AVX2 one. Every lane does the scalar operations of the published butterflies, so results stay
// identical to the bit: a - b is computed as a + (-b), which IEEE arithmetic defines to be the
// same. Internal linkage: each source keeps its own copy for its own instruction set.

#include <cstring>
#include <type_traits>

namespace
{
typedef float Pair __attribute__((vector_size(16)));
typedef int PairIndex __attribute__((vector_size(16)));
typedef float Quad __attribute__((vector_size(32)));
typedef int QuadIndex __attribute__((vector_size(32)));

template <typename Vector>
struct VectorStages
{
    // Floats a vector holds: the butterflies at j, j + 2, ... j + kFloats - 2 at once.
    static constexpr int kFloats = int(sizeof(Vector) / sizeof(float));

    static Vector load(const float* p)
    {
        Vector v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    static void store(float* p, Vector v) { std::memcpy(p, &v, sizeof v); }

    // (a, b, a, b, ...)
    static Vector alternating(float a, float b)
    {
        if constexpr (kFloats == 4)
            return Vector { a, b, a, b };
        else
            return Vector { a, b, a, b, a, b, a, b };
    }

    // Lanes of a and b (numbered on from a's) picked by their numbers.
    template <int... Lanes>
    static Vector pick(Vector a, Vector b)
    {
#if defined(__clang__)
        return __builtin_shufflevector(a, b, Lanes...);
#else
        typedef typename std::conditional<kFloats == 4, PairIndex, QuadIndex>::type Index;
        return __builtin_shuffle(a, b, Index { Lanes... });
#endif
    }

    // (re, im) -> (im, re) in each complex value.
    static Vector swapParts(Vector v)
    {
        if constexpr (kFloats == 4)
            return pick<1, 0, 3, 2>(v, v);
        else
            return pick<1, 0, 3, 2, 5, 4, 7, 6>(v, v);
    }

    // The complex values in reverse order.
    static Vector reversed(Vector v)
    {
        if constexpr (kFloats == 4)
            return pick<2, 3, 0, 1>(v, v);
        else
            return pick<6, 7, 4, 5, 2, 3, 0, 1>(v, v);
    }

    // Real parts from re, imaginary parts from im.
    static Vector realsOfFirstImagsOfSecond(Vector re, Vector im)
    {
        if constexpr (kFloats == 4)
            return pick<0, 5, 2, 7>(re, im);
        else
            return pick<0, 9, 2, 11, 4, 13, 6, 15>(re, im);
    }

    // (wr * xr - wi * xi, wr * xi + wi * xr) for every value.
    static Vector twiddle(Vector x, float wr, float wi)
    {
        const Vector turned = alternating(-wi, wi) * swapParts(x);
        return wr * x + turned;
    }

    // The radix-4 butterflies at j, j + 2, ... before their twiddles (l: quarter span): the
    // sum to j, and what goes to j1, j2 and j3.
    static void butterflies(const float* a, int j, int l, Vector& y0, Vector& y1, Vector& y2, Vector& y3)
    {
        const Vector a0 = load(a + j), a1 = load(a + j + l), a2 = load(a + j + 2 * l), a3 = load(a + j + 3 * l);
        const Vector x0 = a0 + a1;
        const Vector x1 = a0 - a1;
        const Vector x2 = a2 + a3;
        const Vector x3 = a2 - a3;
        y0 = x0 + x2;
        y2 = x0 - x2;
        const Vector x3Turned = swapParts(x3);
        // (x1r - x3i, x1i + x3r) and (x1r + x3i, x1i - x3r)
        y1 = x1 + alternating(-1.0f, 1.0f) * x3Turned;
        y3 = x1 + alternating(1.0f, -1.0f) * x3Turned;
    }

    // The radix-4 butterflies at j, j + 2, ... with twiddles wk1, wk2, wk3.
    static void twiddledButterflies(float* a, int j, int l, float wk1r, float wk1i, float wk2r, float wk2i, float wk3r,
                                    float wk3i)
    {
        Vector y0, y1, y2, y3;
        butterflies(a, j, l, y0, y1, y2, y3);
        store(a + j, y0);
        store(a + j + 2 * l, twiddle(y2, wk2r, wk2i));
        store(a + j + l, twiddle(y1, wk1r, wk1i));
        store(a + j + 3 * l, twiddle(y3, wk3r, wk3i));
    }

    // The radix-4 butterflies at j, j + 2, ... without twiddles.
    static void plainButterflies(float* a, int j, int l)
    {
        Vector y0, y1, y2, y3;
        butterflies(a, j, l, y0, y1, y2, y3);
        store(a + j, y0);
        store(a + j + 2 * l, y2);
        store(a + j + l, y1);
        store(a + j + 3 * l, y3);
    }

    // One middle stage (cftmdl) of quarter span l, a multiple of kFloats.
    static void middleStage(int n, int l, float* a, const float* w)
    {
        const int m = l << 2;
        for (int j = 0; j < l; j += kFloats)
            plainButterflies(a, j, l);
        float wk1r = w[2];
        for (int j = m; j < l + m; j += 2)
        {
            const int j1 = j + l;
            const int j2 = j1 + l;
            const int j3 = j2 + l;
            float x0r = a[j] + a[j1];
            float x0i = a[j + 1] + a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = a[j + 1] - a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            a[j2] = x2i - x0i;
            a[j2 + 1] = x0r - x2r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * (x0r - x0i);
            a[j1 + 1] = wk1r * (x0r + x0i);
            x0r = x3i + x1r;
            x0i = x3r - x1i;
            a[j3] = wk1r * (x0i - x0r);
            a[j3 + 1] = wk1r * (x0i + x0r);
        }
        int k1 = 0;
        const int m2 = 2 * m;
        for (int k = m2; k < n; k += m2)
        {
            k1 += 2;
            const int k2 = 2 * k1;
            const float wk2r = w[k1];
            const float wk2i = w[k1 + 1];
            wk1r = w[k2];
            float wk1i = w[k2 + 1];
            float wk3r = wk1r - 2 * wk2i * wk1i;
            float wk3i = 2 * wk2i * wk1r - wk1i;
            for (int j = k; j < l + k; j += kFloats)
                twiddledButterflies(a, j, l, wk1r, wk1i, wk2r, wk2i, wk3r, wk3i);
            wk1r = w[k2 + 2];
            wk1i = w[k2 + 3];
            wk3r = wk1r - 2 * wk2r * wk1i;
            wk3i = 2 * wk2r * wk1r - wk1i;
            // The second twiddle here is wk2 turned by a quarter: (-wk2i, wk2r).
            for (int j = k + m; j < l + (k + m); j += kFloats)
                twiddledButterflies(a, j, l, wk1r, wk1i, -wk2i, wk2r, wk3r, wk3i);
        }
    }

    // Real-spectrum split step of the forward transform (rftfsub). Unlike the published routine
    // it stores the imaginary parts negated (yi - a[..]), so bins follow e^(-i). The values at
    // j, j + 2, ... and their mirrors k, k - 2, ... a vector at a time; the rest one by one.
    static void realSplitForward(int n, float* a, int nc, const float* c)
    {
        const int m = n >> 1;
        const int ks = 2 * nc / m;
        int kk = 0;
        int j = 2;
        for (; j + kFloats - 2 < m; j += kFloats)
        {
            const int k = n - j;
            float wkr[kFloats / 2], wki[kFloats / 2];
            for (int i = 0; i < kFloats / 2; ++i)
            {
                kk += ks;
                wkr[i] = 0.5f - c[nc - kk];
                wki[i] = c[kk];
            }
            Vector realTwiddles, imagTwiddles;
            for (int i = 0; i < kFloats / 2; ++i)
            {
                realTwiddles[2 * i] = realTwiddles[2 * i + 1] = wkr[i];
                imagTwiddles[2 * i] = -wki[i];
                imagTwiddles[2 * i + 1] = wki[i];
            }
            const Vector front = load(a + j);
            const Vector back = reversed(load(a + k - (kFloats - 2)));
            const Vector x = front + alternating(-1.0f, 1.0f) * back;
            const Vector y = realTwiddles * x + imagTwiddles * swapParts(x);
            store(a + j, realsOfFirstImagsOfSecond(front - y, y - front));
            store(a + k - (kFloats - 2), reversed(realsOfFirstImagsOfSecond(back + y, y - back)));
        }
        for (; j < m; j += 2)
        {
            const int k = n - j;
            kk += ks;
            const float wkr = 0.5f - c[nc - kk];
            const float wki = c[kk];
            const float xr = a[j] - a[k];
            const float xi = a[j + 1] + a[k + 1];
            const float yr = wkr * xr - wki * xi;
            const float yi = wkr * xi + wki * xr;
            a[j] -= yr;
            a[j + 1] = yi - a[j + 1];
            a[k] += yr;
            a[k + 1] = yi - a[k + 1];
        }
    }
};
} // namespace
