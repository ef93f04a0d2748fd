/*
 * Measures bass energy at onsets. Process low-passes mono samples in chunks of at most kMaxBlock
 * and keeps a running sum of squares over a circular window. Once an onset of the segment set by
 * SetSegment lies half a window behind the current sample, it writes the window's RMS into that
 * onset's slot. Reset clears the filter, the window and the segment, so a segment must be set
 * again after it.
 */
#include "beat_engine/CBassIntensity.h"

#include "dsp/CParametricEqIf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int kMaxBlock = 32768;
}

// Window length in samples, rounded, at least 1. For example, 44100 Hz and 0.08 s give 3528.
CBassIntensity::CBassIntensity(int sampleRate, int numChannels, float cutoffHz, float windowSeconds)
    : m_iWindowLength(std::max(1, (int) ((float) sampleRate * windowSeconds + 0.5f)))
{
    (void) numChannels;
    if (tParamEQ::CParametricEqIf::CreateInstance(m_pLowPass, (float) sampleRate, 1) != 0)
        throw std::bad_alloc();
    m_pLowPass->SetType(tParamEQ::CParametricEqIf::kEqLowPass);
    m_pLowPass->SetParam(tParamEQ::CParametricEqIf::kEqParamFrequency, cutoffHz);
    m_pLowPass->SetParam(tParamEQ::CParametricEqIf::kEqParamQ, 1.0f);
    m_afFiltered.allocate(kMaxBlock);
    m_afSquares.allocate(m_iWindowLength);
}

CBassIntensity::~CBassIntensity()
{
    tParamEQ::CParametricEqIf::DestroyInstance(m_pLowPass);
}

void CBassIntensity::SetSegment(const int* onsetPositions, int firstIdx, int lastIdx, float* values)
{
    m_piOnsets = onsetPositions;
    m_pfValues = values;
    m_iNextOnset = firstIdx;
    m_iLastOnset = lastIdx;
}

void CBassIntensity::Process(const float* mono, int numSamples, int startPosition)
{
    const int half = m_iWindowLength / 2;
    float* squares = m_afSquares.data();
    while (numSamples > 0)
    {
        const int part = std::min(numSamples, kMaxBlock);
        float* filtered = m_afFiltered.data();
        float* in[] = { const_cast<float*>(mono) };
        float* out[] = { filtered };
        m_pLowPass->Process(in, out, part);
        for (int i = 0; i < part; ++i)
        {
            const double square = (double) filtered[i] * filtered[i];
            // The oldest square leaves the sum as the newest enters, so the sum covers exactly the
            // last window. Squares are stored as float but summed in double, so rounding residue
            // can remain; fabs and the 1e-35 floor below absorb it.
            m_dSum += square - squares[m_iWriteIndex];
            squares[m_iWriteIndex] = (float) square;
            if (++m_iWriteIndex == m_iWindowLength)
                m_iWriteIndex = 0;
            // The window is centred on the onset once half a window has followed it.
            const int position = startPosition + i;
            // Several onsets can fall due at the same sample, and the loop writes each one. Onsets
            // past lastIdx are left untouched.
            while (m_piOnsets != nullptr && m_iNextOnset <= m_iLastOnset && m_piOnsets[m_iNextOnset] + half <= position)
            {
                const double sum = std::fabs(m_dSum);
                m_pfValues[m_iNextOnset] = sum > 1e-35 ? (float) std::sqrt(sum / m_iWindowLength) : 0.0f;
                ++m_iNextOnset;
            }
        }
        mono += part;
        numSamples -= part;
        startPosition += part;
    }
}

void CBassIntensity::Reset()
{
    m_pLowPass->Reset();
    m_afSquares.clear();
    m_iWriteIndex = 0;
    m_dSum = 0.0;
    m_piOnsets = nullptr;
    m_pfValues = nullptr;
    m_iNextOnset = 0;
    m_iLastOnset = -1;
}
