#include "chord_engine/SpectralWhitening.h"

#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPi = 6.2831855f;
const float kSmallestNormal = 1.1754944e-38f;
}

bool SpectralWhitening::init(int bins, float windowOctaves, int binsPerSemitone)
{
    numBins = bins;
    const float period = float(binsPerSemitone) * (windowOctaves * 12.0f);
    halfLength = int(period * 0.5f + 0.5f);
    windowLength = 2 * halfLength + 1;

    window.allocate(windowLength, true);
    windowSum = 0.0f;
    for (int i = 0; i < windowLength; ++i)
    {
        window[i] = 0.54f + 0.46f * std::cos(kTwoPi * float(i - halfLength) / period);
        windowSum += window[i];
    }

    tapOffsets.allocate(windowLength, true);
    tapEnds.allocate(windowLength, true);
    for (int t = 0; t < windowLength; ++t)
    {
        tapOffsets[t] = t;
        tapEnds[t] = std::max(numBins - 2 * halfLength, 0);
    }

    mean.allocate(numBins, true);
    deviation.allocate(numBins, true);
    work.allocate(numBins, true);
    return true;
}

void SpectralWhitening::computeSlidingMean(float* y, const float* x) const
{
    const int n = numBins;
    const int h = halfLength;
    const float* w = window.data();

    // Near the edges only part of the window lies inside; the normalisation
    // below still uses the full window's sum.
    for (int i = 0; i < std::min(h, n); ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j <= std::min(h + i, n - 1); ++j)
            sum += x[j] * w[j - i + h];
        y[i] = sum;
    }
    // Full windows: the vector routine adds each position's products in the
    // same order as a sum per position.
    if (n > 2 * h)
        tezfRealSumOfShifted(y + h, x, tapOffsets.data(), w, tapEnds.data(), windowLength, n - 2 * h);
    for (int i = std::max(n - h, h); i < n; ++i)
    {
        float sum = 0.0f;
        for (int j = i - h; j < n; ++j)
            sum += x[j] * w[j - i + h];
        y[i] = sum;
    }
    tezfRealMulC_I(y, 1.0f / windowSum, n);
}

void SpectralWhitening::process(Vector<float>& out, const Vector<float>& in)
{
    const int n = numBins;
    const int h = halfLength;
    float* m = mean.data();
    float* s = deviation.data();
    float* v = work.data();

    computeSlidingMean(m, in.data());

    for (int i = 0; i < n; ++i)
    {
        const float d = in[i] - m[i];
        v[i] = d * d;
    }
    computeSlidingMean(s, v);
    tezfRealLThresh_I(s, n, kSmallestNormal, 0.0f);
    tezfRealSqrt_I(s, n);
    tezfRealLThresh_I(s, n, kSmallestNormal, kSmallestNormal);

    // The outer positions take the statistics of the first full window at the
    // start and of position n - h at the end.
    if (n > 2 * h)
    {
        for (int i = 0; i < h; ++i)
        {
            m[i] = m[h];
            s[i] = s[h];
            m[n - 1 - i] = m[n - h];
            s[n - 1 - i] = s[n - h];
        }
    }

    float* o = out.data();
    for (int i = 0; i < n; ++i)
        o[i] = std::max(in[i] - m[i], 0.0f) / s[i];
}
