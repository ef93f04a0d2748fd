#pragma once
#include "beat_engine/BeatRecords.h"
#include "dsp/Vector.h"

#include <cstdint>

class CChroma;
class CBassIntensity;

// Bar period, meter and downbeat of one window of audio with its onsets.
struct stDownbeatResult
{
    int32_t iBarPeriod; // samples
    float fPeriodScore;
    int32_t iDownbeatPos;    // absolute sample position
    float fPhaseScore;       // 0..1
    int32_t iMeter;          // 1..8
    int32_t iMainPeriod = 0; // samples of the strongest periodicity lag (kModeBarAligned: refined), 0 when none
};

// Downbeat and meter analysis of one window. Two onset-synchronous features, the change
// of the pitch-class profile from one inter-onset segment to the next and the bass energy
// at each onset, are spread onto a fine time grid; their self-similarity over lags of
// 0.75..4 s gives the bar period and meter, and a comb over the mixed feature the phase.
// Process runs six steps: featurePeriodicities (each feature on the grid and its
// self-similarity per lag), combinePeriodicities (the weighted sum), enhancePeriodicity
// (each lag raised by its half or double lag), findBarLag (main peak, its partner, bar
// period), countMeter (peaks between the two) and findPhase (comb over the mixed grid).
// Order per window: SetOnsetMarks, SetAnalysisBounds, Analyse until complete, Process,
// GetResults. Functions answer an error code of kaDENZ::Error_t.
class CDownbeat
{
public:
    // Creation modes. kModeBarAligned measures the bar over the span the meter is counted
    // on, stores each chroma change at the onset where the new harmony starts and refines
    // the lags between grid slots.
    enum Mode_t : int
    {
        kModeClassic = 0,
        kModeBarAligned = 1
    };

    enum Parameters_t : int
    {
        kFeatureWeight = 0 // x: (1 - x) chroma change + x bass; 0.5 by default
    };

    static int CreateInstance(CDownbeat*& out, int sampleRate, int numChannels, int mode);
    static int DestroyInstance(CDownbeat*& downbeat);

    ~CDownbeat();
    CDownbeat(const CDownbeat&) = delete;
    CDownbeat& operator=(const CDownbeat&) = delete;

    int SetParam(Parameters_t param, float value);
    // Copies the onset positions and clears everything else.
    int SetOnsetMarks(const stBeatInfoEntry* marks, int numMarks);
    // The window in absolute samples; estimates the grid step of its onsets.
    int SetAnalysisBounds(int start, int length);
    // The window's audio from its start, in order, at most 32768 frames per call.
    int Analyse(const float* const* channels, int numFrames);
    int Process();
    int GetResults(stDownbeatResult* out) const;
    int Reset();

    // Grid step in samples and the lag range in slots of the current window (for tests).
    float GetTatumPeriod() const { return m_fStep; }
    int GetMinLag() const { return m_iMinLag; }
    int GetMaxLag() const { return m_iMaxLag; }
    bool IsWindowUsable() const { return m_bUsable; }

private:
    static constexpr int kWorkLength = 32768;

    CDownbeat(int sampleRate, int numChannels, int mode);
    void create(); // throws std::bad_alloc
    void clearState();
    void estimateTatumPeriod();
    void feedSegments(const float* mono, int numSamples, int startPosition);
    void finishSegment();
    // Spreads per-onset values onto the grid; false when they are all 0.
    bool mapToTatumTime(const float* onsetValues, float* grid) const;
    void computePeriodicity(const float* grid, float* periodicity) const;
    int bestMeterMatch(const float* grid, int combPeriod, float& phaseScore, int& toothSlot) const;
    // Lag index of a peak moved to the vertex of the parabola through it and its neighbours.
    float refinedPeak(const float* values, int index, int numLags) const;

    // What the steps of Process hand on to each other; lags are indices from the minimum lag.
    struct stBarAnalysis
    {
        int iNumLags = 0;
        bool bChromaUsed = false, bBassUsed = false;
        float fChromaWeight = 0.0f, fBassWeight = 0.0f; // after a silent feature gave its weight away
        int iLargestLag = 0;                            // largest combined periodicity
        float fHalfLargest = 0.0f;
        float fSmallestEnhanced = 0.0f;
        int iLow = 0, iSpan = 0; // main peak and partner: the lower one, their distance
        int iBarLagIdx = 0;
        int iBarLag = 0;                     // slots, as the phase comb uses it
        int iBarPeriod = 0, iMainPeriod = 0; // samples
        float fPeriodScore = 0.0f;
        int iMeter = 1;
    };
    // The steps of Process, in order (results in m_afPeriodicity, m_afEnhanced and bar).
    bool featurePeriodicities(stBarAnalysis& bar); // false when both features are silent
    void combinePeriodicities(stBarAnalysis& bar);
    void enhancePeriodicity(stBarAnalysis& bar);
    void findBarLag(stBarAnalysis& bar);
    void countMeter(stBarAnalysis& bar) const;
    int findPhase(const stBarAnalysis& bar, float& phaseScore, int& toothSlot);

    int m_iSampleRate;
    int m_iNumChannels;
    int m_iMode;
    float m_fFeatureWeight = 0.5f;

    Vector<int> m_aiOnsets;
    int m_iNumOnsets = 0;
    Vector<float> m_afCombined;
    Vector<float> m_afEnhanced;
    Vector<float> m_afBassValues;
    Vector<float> m_afChromaValues;
    Vector<float> m_afChromaGrid, m_afBassGrid;
    Vector<float> m_afChromaPeriodicity, m_afBassPeriodicity, m_afPeriodicity;
    Vector<float> m_afMono;
    CChroma* m_pChroma = nullptr;
    CBassIntensity* m_pBass = nullptr;
    float m_afPreviousProfile[12] = {};

    int m_iStart = 0;
    int m_iLength = 0;
    int m_iFirstIdx = 0;
    int m_iLastIdx = 0;
    int m_iSegment = 0;  // index of the onset that starts the current segment
    int m_iFedUntil = 0; // absolute position of the next sample expected
    float m_fStep = 0.0f;
    int m_iGridLength = 0;
    int m_iMinLag = 0;
    int m_iMaxLag = 0;
    bool m_bOnsetsSet = false;
    bool m_bBoundsSet = false;
    bool m_bUsable = false;
    bool m_bComplete = false;
    bool m_bResultReady = false;
    stDownbeatResult m_Result {};
};
