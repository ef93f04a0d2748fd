#pragma once
#include "beat_engine/CBeatMarks.h"
#include "beat_engine/CkaDENZTracker.h"
#include "beat_engine/CkaDENZ_If.h"
#include "dsp/Vector.h"

class COnsetTracking;

// The classic engine: onsets while streaming, the first 24 seconds after the first onset
// for the loop tempo estimator, and the beat tracker seeded with that tempo. No meter,
// no downbeat window analysis and no static grid (the tempo mode is ignored).
class CkaDENZ : public CkaDENZ_If
{
public:
    // An onset tracker given here stays the caller's. kSampleRateError /
    // kChannelCountError for bad arguments, kMemError when out of memory.
    static int CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels,
                              COnsetTracking* onsetTracker = nullptr);

    ~CkaDENZ() override;

    int Reset() override;
    int PreAnalysis(const float* const* channels, int numFrames) override;
    int FinishPreAnalysis(bool useLoopTempo) override;
    bool IsBPMEstimateReady() const override;
    float CalculateInitialBPMEstimate() override;
    int GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                             float* trackerState, int* downbeatPos, int* barPeriod) const override;
    int SetPreAnalysisResult(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                             float trackerState, int downbeatPos, int barPeriod) override;
    float GetInitialBPMEstimate() const override;
    int SetInitialBPMEstimate(float bpm) override;
    int Process(float tempoHint, int startPos, bool reseedAfterBackwardPass, bool adaptTempo) override;
    int GetNumBeatMarks(eTempoModes_t mode) const override;
    float GetOverallTempo(eTempoModes_t mode) const override;
    int GetTimeSignatureIdx(eTempoModes_t mode) const override;
    int GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const override;
    int GetBeatMark(stBeatInfo* out, int i, eTempoModes_t mode) const override;
    void SetBeatMusicOpt(bool on) override;
    int GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const override;

    // The commonest spacing of the tracker's marks as a tempo; numBins gets the number of
    // spacings seen (non-empty bins). 0 without marks.
    float CalculateBeatHistogram(int& numBins) const;

private:
    CkaDENZ(int sampleRate, int numChannels);
    void create(COnsetTracking* onsetTracker); // throws std::bad_alloc
    void preAnalysePart(const float* const* channels, int offset, int numFrames);

    int m_iSampleRate;
    int m_iNumChannels;
    int m_iBufferLength; // 24 seconds

    float m_fInitialTempo = 0.0f;
    Vector<float> m_afAudio;
    Vector<const float*> m_apChannelParts;
    bool m_bFinished = false;
    bool m_bProcessed = false;
    bool m_bAligned = false;
    int m_iFill = 0;
    int m_iDropped = 0; // samples dropped before the buffer was aligned to the first onset
    mutable CBeatMarks m_Beats;
    CkaDENZTracker m_Tracker; // tracks into m_Beats
};
