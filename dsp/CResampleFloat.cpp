#include "dsp/CResampleFloat.h"

#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"

#include <cmath>
#include <cstdint>

CResampleFloat::CResampleFloat(int halfLength, int maxInputFrames, int numChannels)
    : CResampleBase(halfLength, maxInputFrames, numChannels, 0, static_cast<int>(sizeof(float)))
{
}

CResampleFloat::~CResampleFloat()
{
    DeInit();
}

int CResampleFloat::Init()
{
    return initialise(m_pfImp, m_pfImpD);
}

void CResampleFloat::DeInit()
{
    release(m_pfImp, m_pfImpD);
    forgetTaps();
}

void CResampleFloat::InitTables(int tableLength)
{
    const double rolloff = m_fRolloff;
    m_pfImp[0] = m_fRolloff;
    for (int i = 1; i < tableLength; ++i)
    {
        const double x = M_PI * i / m_iNpc;
        m_pfImp[i] = static_cast<float>(window(i, tableLength) * std::sin(rolloff * x) / x);
        m_pfImpD[i - 1] = m_pfImp[i] - m_pfImp[i - 1];
    }
    m_pfImpD[tableLength - 1] = 0.0f;
    forgetTaps();
}

void CResampleFloat::forgetTaps()
{
    m_tapDhb = -1;
}

const float* CResampleFloat::tapsFor(int frac, int dhb, int& numLeft, int& numRight)
{
    const int endLeft = m_iTableLength * 128;
    const int endRight = m_iTableLength * 128 - 128;
    if (dhb != m_tapDhb)
    {
        // The step sets how many taps a wing has at most; a new step starts empty slots.
        m_tapsPerSlot = (endLeft + dhb - 1) / dhb + (endRight + dhb - 1) / dhb + 1;
        m_taps.assign(static_cast<size_t>(kKeptPhases) * static_cast<size_t>(m_tapsPerSlot), 0.0f);
        m_tapPhase.assign(kKeptPhases, -1);
        m_tapCounts.assign(2 * kKeptPhases, 0);
        m_tapDhb = dhb;
    }
    const int slot = static_cast<int>((static_cast<uint32_t>(frac) * 2654435761u) >> 24);
    float* taps = m_taps.data() + static_cast<size_t>(slot) * static_cast<size_t>(m_tapsPerSlot);
    if (m_tapPhase[static_cast<size_t>(slot)] != frac)
    {
        const float* imp = m_pfImp;
        const float* impD = m_pfImpD;
        int count = 0;
        for (int h = (dhb * frac) >> 15; h < endLeft; h += dhb)
            taps[count++] = imp[h >> 7] + impD[h >> 7] * static_cast<float>(h & 127) * 0.0078125f;
        const int left = count;
        int h = (dhb * ((32768 - frac) & 32767)) >> 15;
        if (frac == 0)
            h += dhb;
        for (; h < endRight; h += dhb)
            taps[count++] = imp[h >> 7] + impD[h >> 7] * static_cast<float>(h & 127) * 0.0078125f;
        m_tapPhase[static_cast<size_t>(slot)] = frac;
        m_tapCounts[static_cast<size_t>(2 * slot)] = left;
        m_tapCounts[static_cast<size_t>(2 * slot + 1)] = count - left;
    }
    numLeft = m_tapCounts[static_cast<size_t>(2 * slot)];
    numRight = m_tapCounts[static_cast<size_t>(2 * slot + 1)];
    return taps;
}

void CResampleFloat::Reset()
{
    resetStream();
}

int CResampleFloat::Process(const char* in, char* out, float inRate, float outRate, unsigned numChannels,
                            unsigned numFrames)
{
    if (! fitsCall(numChannels, numFrames, inRate, outRate))
        return -1;
    return processStream(in, out, inRate, outRate, numChannels, numFrames);
}

void CResampleFloat::FillPreBuffer(const char* in, unsigned numChannels, unsigned numFrames)
{
    fillPreBufferFrames(in, numChannels, numFrames);
}

int CResampleFloat::GetNumOfOutputSamples(int numInFrames, float inRate, float outRate)
{
    return countNextOutputs(numInFrames, inRate, outRate);
}

void CResampleFloat::filterChannel(const char* bufferStart, char* out, int channel, int numChannels, int numOut,
                                   long long firstOutput, double ratio)
{
    const float* x = reinterpret_cast<const float*>(bufferStart) + channel;
    float* y = reinterpret_cast<float*>(out) + channel;
    const int dhb = m_iDhb;
    const float gain = ratio < 1.0 ? static_cast<float>(ratio) * m_fGain : m_fGain;

    int m = 0;
    // Four outputs of one phase side by side: eight independent sums instead of two chains of
    // dependent additions, each sum still adding its products in order.
    for (; m + 4 <= numOut; m += 4)
    {
        int n[4], frac[4];
        for (int k = 0; k < 4; ++k)
        {
            const int64_t position = positionOf(firstOutput + m + k);
            n[k] = static_cast<int>(position >> 15);
            frac[k] = static_cast<int>(position & 32767);
        }
        if (frac[1] != frac[0] || frac[2] != frac[0] || frac[3] != frac[0])
        {
            for (int k = 0; k < 4; ++k)
                y[static_cast<long long>(m + k) * numChannels] = filterOne(x, n[k], frac[k], dhb, numChannels, gain);
            continue;
        }
        int numLeft = 0, numRight = 0;
        const float* taps = tapsFor(frac[0], dhb, numLeft, numRight);
        const long long stride = numChannels;
        const float* p0 = x + n[0] * stride;
        const float* p1 = x + n[1] * stride;
        const float* p2 = x + n[2] * stride;
        const float* p3 = x + n[3] * stride;
        float l0 = 0.0f, l1 = 0.0f, l2 = 0.0f, l3 = 0.0f;
        for (int j = 0; j < numLeft; ++j)
        {
            const long long at = -static_cast<long long>(j) * stride;
            l0 += taps[j] * p0[at];
            l1 += taps[j] * p1[at];
            l2 += taps[j] * p2[at];
            l3 += taps[j] * p3[at];
        }
        const float* rightTaps = taps + numLeft;
        float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
        for (int j = 0; j < numRight; ++j)
        {
            const long long at = static_cast<long long>(j + 1) * stride;
            r0 += rightTaps[j] * p0[at];
            r1 += rightTaps[j] * p1[at];
            r2 += rightTaps[j] * p2[at];
            r3 += rightTaps[j] * p3[at];
        }
        y[static_cast<long long>(m) * numChannels] = (l0 + r0) * gain;
        y[static_cast<long long>(m + 1) * numChannels] = (l1 + r1) * gain;
        y[static_cast<long long>(m + 2) * numChannels] = (l2 + r2) * gain;
        y[static_cast<long long>(m + 3) * numChannels] = (l3 + r3) * gain;
    }
    for (; m < numOut; ++m)
    {
        // Time in 1/32768 of an input frame: integer part n, fraction frac.
        const int64_t position = positionOf(firstOutput + m);
        y[static_cast<long long>(m) * numChannels] =
            filterOne(x, static_cast<int>(position >> 15), static_cast<int>(position & 32767), dhb, numChannels, gain);
    }
}

float CResampleFloat::filterOne(const float* x, int n, int frac, int dhb, int numChannels, float gain)
{
    int numLeft = 0, numRight = 0;
    const float* taps = tapsFor(frac, dhb, numLeft, numRight);

    float left = 0.0f;
    const float* past = x + static_cast<long long>(n) * numChannels;
    for (int j = 0; j < numLeft; ++j)
        left += taps[j] * past[-static_cast<long long>(j) * numChannels];

    float right = 0.0f;
    const float* future = x + static_cast<long long>(n + 1) * numChannels;
    const float* rightTaps = taps + numLeft;
    for (int j = 0; j < numRight; ++j)
        right += rightTaps[j] * future[static_cast<long long>(j) * numChannels];

    return (left + right) * gain;
}
