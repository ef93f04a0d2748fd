#pragma once
#include "dsp/Vector.h"
#include "dsp/tezVecLib.h"

#include <memory>

class CtezfFFT_If;
class COnset;

// Fills w with the Hann window 0.5 - 0.5 cos(2 pi i / n).
void alApplyHanning(float* w, int n);

// Tempo of a stretch of mono audio: per frequency band an onset-strength function whose
// dominant period comes from its autocorrelation; the band whose period stands out most
// against the other peaks gives the tempo. Used by the classic engine.
class CDaLoopa
{
public:
    // bands: up to 3 (fewer at low sample rates); frameLength a power of two; hop and
    // audioLength in samples. kInvalidParamError for unusable sizes, kMemError when out
    // of memory.
    static int CreateInstance(CDaLoopa*& out, int bands, int frameLength, int hopSize, int audioLength, int sampleRate);
    static int DestroyInstance(CDaLoopa* loopa);

    ~CDaLoopa();
    CDaLoopa(const CDaLoopa&) = delete;
    CDaLoopa& operator=(const CDaLoopa&) = delete;

    // Analyses audioLength samples.
    void Process(const float* audio);
    // The tempo folded into 50..180 BPM; 0 when none was found.
    float GetBPM() const;
    // Start phase and end position in samples (not used by the engine).
    int GetStart() const { return m_iStart; }
    int GetIntersec() const { return m_iEnd; }
    int GetNumBands() const { return m_iNumBands; }

    // Folds a tempo into lowest..highest by halving and doubling (highest at least twice
    // lowest); not positive or not finite gives 0.
    static float FoldTempo(float bpm, float lowest, float highest);
    // The same into kFoldLowest..kFoldHighest (50..180 BPM).
    static float FoldTempo(float bpm) { return FoldTempo(bpm, kFoldLowest, kFoldHighest); }
    static constexpr float kFoldLowest = 50.0f;
    static constexpr float kFoldHighest = 180.0f;

private:
    CDaLoopa(int bands, int frameLength, int hopSize, int audioLength, int sampleRate);
    void create(); // throws std::bad_alloc

    int m_iNumBands;
    int m_iFrameLength;
    int m_iHopSize;
    int m_iAudioLength;
    int m_iSampleRate;
    int m_iNumFrames;
    tezfFFTHandle m_pFFT;
    Vector<float> m_afFrame;
    Vector<float> m_afMagnitude;
    std::unique_ptr<COnset> m_apBands[3];
    Vector<float> m_afOnsetFunctions[3];
    float m_afReliability[3] = {};
    int m_iStart = 0;
    int m_iEnd = 0;
    float m_fTempo = 0.0f;
};
