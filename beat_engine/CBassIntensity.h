#pragma once
#include "dsp/Vector.h"

namespace tParamEQ
{
class CParametricEqIf;
}

// Bass energy around each onset: the mono signal through a low-pass filter, and the RMS
// of an 80 ms window centred on the onset.
class CBassIntensity
{
public:
    // Throws std::bad_alloc.
    CBassIntensity(int sampleRate, int numChannels, float cutoffHz, float windowSeconds);
    ~CBassIntensity();
    CBassIntensity(const CBassIntensity&) = delete;
    CBassIntensity& operator=(const CBassIntensity&) = delete;

    // The onsets (absolute positions, ascending) whose values are wanted, and where to
    // write them; both must outlive the segment.
    void SetSegment(const int* onsetPositions, int firstIdx, int lastIdx, float* values);
    // Mono samples that start at absolute position startPosition, contiguous with the last call.
    void Process(const float* mono, int numSamples, int startPosition);
    void Reset();

private:
    int m_iWindowLength;
    tParamEQ::CParametricEqIf* m_pLowPass = nullptr;
    Vector<float> m_afFiltered;
    Vector<float> m_afSquares; // the last w squared samples, circular
    int m_iWriteIndex = 0;
    double m_dSum = 0.0;
    const int* m_piOnsets = nullptr;
    float* m_pfValues = nullptr;
    int m_iNextOnset = 0;
    int m_iLastOnset = -1;
};
