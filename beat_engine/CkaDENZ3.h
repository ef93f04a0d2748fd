#pragma once
#include "beat_engine/CBeatMarks.h"
#include "beat_engine/CDownbeat.h"
#include "beat_engine/CkaDENZTracker.h"
#include "beat_engine/CkaDENZ_If.h"
#include "dsp/Vector.h"
#include "dsp/tezHandle.h"

#include <vector>

class COnsetTracking;

// The version-3 engine: onsets while streaming; bar length, meter and downbeat in
// overlapping windows whose best result seeds the tracker; a constant-tempo grid fitted
// to the tracked beats after tracking.
class CkaDENZ3 : public CkaDENZ_If
{
public:
    // windowSeconds: length of a downbeat window. An onset tracker given here stays the
    // caller's. kSampleRateError / kChannelCountError for bad arguments, kMemError when
    // out of memory.
    static int CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, float windowSeconds,
                              COnsetTracking* onsetTracker = nullptr);

    ~CkaDENZ3() override;

    int Reset() override;
    int PreAnalysis(const float* const* channels, int numFrames) override;
    int FinishPreAnalysis(bool useDownbeatTempo) override;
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
    // The half of the marks that carries more onset energy.
    int GetBeatPhase(eTempoModes_t mode) const override;
    int GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const override;

    // Marks per bar folded to a beats-per-bar value: 24 -> 8, 12 -> 4, 16 -> 8, 6 -> 6.
    static int FoldMarksPerBar(int n);
    // How a window's downbeat result compares with the others (larger is better); with
    // the beat-music option a meter that is a multiple of 4 counts its period score 1.5 times.
    static float WindowScore(const stDownbeatResult& result, bool beatMusic);
    // Length in samples of 32 tatums that best maps the marks onto themselves (a shrinking
    // three-point search around 32 x tatum; marks within halfWidth count).
    static int SearchBarLength(const stBeatInfoEntry* marks, int count, float tatum, float halfWidth);
    // Absolute start positions of the downbeat windows analysed so far.
    const std::vector<int>& GetAnalysedWindowStarts() const { return m_aiWindowStarts; }

protected:
    CkaDENZ3(int sampleRate, int numChannels, float windowSeconds, int downbeatMode = CDownbeat::kModeClassic);
    void create(COnsetTracking* onsetTracker); // throws std::bad_alloc
    // CreateInstance of this variant and the ones built on it: the arguments checked,
    // construct makes the bare engine, create the rest.
    using Construct = CkaDENZ3* (*) (int sampleRate, int numChannels, float windowSeconds);
    static int createVariant(CkaDENZ_If*& out, int sampleRate, int numChannels, float windowSeconds,
                             COnsetTracking* onsetTracker, Construct construct);
    // The tempo the tracker starts from, once the onsets are final (0: the tracker finds one).
    virtual float startingTempo(bool useDownbeatTempo) const;
    // The starting tempo as the tracker is seeded with it after the preparatory passes.
    virtual float seedingTempo(float tempo) const;
    // Called at the end of Process, with both beat lists made.
    virtual void afterTracking() {}

    void analyseWindow();
    void preAnalysePart(const float* const* channels, int offset, int numFrames);
    void computeStaticBeatMarks();
    int nearestMarkToDownbeat(eTempoModes_t mode) const;
    CBeatMarks& beatList(eTempoModes_t mode) const;

    int m_iDownbeatMode;
    int m_iSampleRate;
    int m_iNumChannels;
    float m_fWindowSeconds;
    float m_fOverlapSeconds;
    int m_iWindowLength; // samples
    int m_iWindowShift;  // samples between window starts

    float m_fInitialTempo = 0.0f;
    Vector<float> m_afAudio;
    Vector<const float*> m_apChannelParts;
    bool m_bFinished = false;
    bool m_bProcessed = false;
    int m_iFill = 0;
    int m_iWindowStart = 0;
    int m_iDownbeatReference = 0;
    tezHandle<CDownbeat> m_pDownbeat;
    stDownbeatResult m_BestResult {};
    float m_fBestWindowScore = 0.0f;
    float m_fStaticTempo = 0.0f;
    mutable CBeatMarks m_aBeats[2];
    CkaDENZTracker m_Tracker; // tracks into m_aBeats[0]
    bool m_bBeatMusic = false;
    std::vector<int> m_aiWindowStarts;
};
