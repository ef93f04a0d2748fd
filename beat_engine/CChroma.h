#pragma once
#include "dsp/Vector.h"
#include "dsp/tezVecLib.h"

class CtezfFFT_If;

// Pitch-class profile of a stretch of mono audio from spectral peaks: a bin counts when
// it stands out of its band, is a clear local maximum and (from the second frame on) its
// instantaneous frequency from the phase advance lies within half a bin of the bin.
// Counted magnitudes are averaged over the frames and folded into 12 classes (C = 0)
// over the octaves 3..8.
class CChroma
{
public:
    // Throws std::bad_alloc.
    CChroma(int sampleRate, int numChannels);
    ~CChroma();
    CChroma(const CChroma&) = delete;
    CChroma& operator=(const CChroma&) = delete;

    // Appends mono samples and analyses every full frame.
    void Process(const float* mono, int numSamples);
    // The profile of the frames since the last call (the previous one when there were
    // none), scaled to a largest value of 1; then starts a new stretch.
    void GetResults(float* profile12);
    void Reset();

    int GetFrameLength() const { return m_iFrameLength; }
    int GetHopSize() const { return m_iHopSize; }

private:
    // Every complete frame of the buffer, hop by hop.
    void analyseBufferedFrames();
    void analyseFrame(const float* frame);

    int m_iSampleRate;
    int m_iFrameLength;
    int m_iHopSize;
    int m_iNumBins;
    int m_iHighestUsedBin;
    tezfFFTHandle m_pFFT;
    Vector<float> m_afBuffer; // pending mono samples
    int m_iBuffered = 0;
    Vector<float> m_afSpectrum, m_afPreviousSpectrum; // packed
    Vector<float> m_afMagnitude;
    Vector<float> m_afAccumulated;
    int m_iNumFrames = 0;
    float m_afProfile[12] = {};
};
