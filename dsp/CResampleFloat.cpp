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
    const float* imp = m_pfImp;
    const float* impD = m_pfImpD;
    const int dhb = m_iDhb;
    const int endLeft = m_iTableLength * 128;
    const int endRight = m_iTableLength * 128 - 128;
    const float gain = ratio < 1.0 ? static_cast<float>(ratio) * m_fGain : m_fGain;

    for (int m = 0; m < numOut; ++m)
    {
        // Time in 1/32768 of an input frame: integer part n, fraction frac.
        const int64_t position = positionOf(firstOutput + m);
        const int n = static_cast<int>(position >> 15);
        const int frac = static_cast<int>(position & 32767);

        float left = 0.0f;
        int index = n;
        for (int h = (dhb * frac) >> 15; h < endLeft; h += dhb, --index)
        {
            const float coefficient = imp[h >> 7] + impD[h >> 7] * static_cast<float>(h & 127) * 0.0078125f;
            left += coefficient * x[static_cast<long long>(index) * numChannels];
        }

        float right = 0.0f;
        index = n + 1;
        int h = (dhb * static_cast<int>((-position) & 32767)) >> 15;
        if (frac == 0)
            h += dhb;
        for (; h < endRight; h += dhb, ++index)
        {
            const float coefficient = imp[h >> 7] + impD[h >> 7] * static_cast<float>(h & 127) * 0.0078125f;
            right += coefficient * x[static_cast<long long>(index) * numChannels];
        }

        y[static_cast<long long>(m) * numChannels] = (left + right) * gain;
    }
}
