/*
 * Implements the 16-bit format: a windowed-sinc table scaled by 32767 with its neighbour
 * differences, and a filterChannel that computes each output one at a time in integer arithmetic,
 * reading interleaved samples with the channel stride. Call checks, stream bookkeeping and output
 * counts come from the base class.
 */
#include "dsp/CResampleInt.h"

#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

CResampleInt::CResampleInt(int halfLength, int maxInputFrames, int numChannels)
    : CResampleBase(halfLength, maxInputFrames, numChannels, 1, static_cast<int>(sizeof(int16_t)))
{
}

CResampleInt::~CResampleInt()
{
    DeInit();
}

int CResampleInt::Init()
{
    return initialise(m_psImp, m_psImpD);
}

void CResampleInt::DeInit()
{
    release(m_psImp, m_psImpD);
}

void CResampleInt::InitTables(int tableLength)
{
    const double rolloff = m_fRolloff;
    // This is the limit of sin(rolloff x) / x at 0, scaled like the other entries but truncated
    // rather than rounded.
    m_psImp[0] = static_cast<int16_t>(static_cast<int>(m_fRolloff * 32767.0f));
    for (int i = 1; i < tableLength; ++i)
    {
        const double x = M_PI * i / m_iNpc;
        // With 32767 as 1.0, each entry is rounded to the nearest int16.
        m_psImp[i] = static_cast<int16_t>(std::lround(32767.0 * window(i, tableLength) * std::sin(rolloff * x) / x));
        m_psImpD[i - 1] = static_cast<int16_t>(m_psImp[i] - m_psImp[i - 1]);
    }
    m_psImpD[tableLength - 1] = 0;
}

void CResampleInt::Reset()
{
    resetStream();
}

int CResampleInt::Process(const char* in, char* out, float inRate, float outRate, unsigned numChannels,
                          unsigned numFrames)
{
    if (! fitsCall(numChannels, numFrames, inRate, outRate))
        return -1;
    return processStream(in, out, inRate, outRate, numChannels, numFrames);
}

void CResampleInt::FillPreBuffer(const char* in, unsigned numChannels, unsigned numFrames)
{
    fillPreBufferFrames(in, numChannels, numFrames);
}

int CResampleInt::GetNumOfOutputSamples(int numInFrames, float inRate, float outRate)
{
    return countNextOutputs(numInFrames, inRate, outRate);
}

void CResampleInt::filterChannel(const char* bufferStart, char* out, int channel, int numChannels, int numOut,
                                 long long firstOutput, double ratio)
{
    const int16_t* x = reinterpret_cast<const int16_t*>(bufferStart) + channel;
    int16_t* y = reinterpret_cast<int16_t*>(out) + channel;
    const int16_t* imp = m_psImp;
    const int16_t* impD = m_psImpD;
    const int dhb = m_iDhb;
    const int endLeft = m_iTableLength * 128;
    const int endRight = m_iTableLength * 128 - 128;
    const float gain = ratio < 1.0 ? static_cast<float>(ratio) * m_fGain : m_fGain;
    // gain in Q15, where 32768 is 1.0; e.g. 0.99 gives 32440.
    const int64_t fixedGain = static_cast<int64_t>(gain * 32768.0f);

    // Each term: ((((h & 127) * ImpD) >> 7) + Imp) * sample >> 8; the sum >> 7.
    auto term = [imp, impD](int h, int sample) {
        // The coefficient is the entry plus (h & 127) / 128 of the difference to the next entry.
        const int coefficient = (((h & 127) * impD[h >> 7]) >> 7) + imp[h >> 7];
        return static_cast<int64_t>((coefficient * sample) >> 8);
    };

    for (int m = 0; m < numOut; ++m)
    {
        const int64_t position = positionOf(firstOutput + m);
        const int n = static_cast<int>(position >> 15);
        const int frac = static_cast<int>(position & 32767);

        int64_t sum = 0;
        int index = n;
        for (int h = (dhb * frac) >> 15; h < endLeft; h += dhb, --index)
            sum += term(h, x[static_cast<long long>(index) * numChannels]);

        index = n + 1;
        // (-position) & 32767 equals (32768 - frac) & 32767, the right wing's offset; at frac 0
        // the left wing already holds the centre tap, so the wing starts one step on.
        int h = (dhb * static_cast<int>((-position) & 32767)) >> 15;
        if (frac == 0)
            h += dhb;
        for (; h < endRight; h += dhb, ++index)
            sum += term(h, x[static_cast<long long>(index) * numChannels]);

        // The shifts of 8 and 7 remove the table's 32767 scale; e.g. coefficient 32767 and sample
        // 1000 give 127996 and then 999.
        sum >>= 7;
        const int64_t value = (fixedGain * sum) >> 15;
        y[static_cast<long long>(m) * numChannels] =
            static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
    }
}
