#pragma once
#include "beat_engine/BeatRecords.h"
#include "beat_engine/CkaDENZ_If.h"

#include <memory>
#include <vector>

class COnsetFlux;

// The version-5 engine, for music as people play it: a level-independent onset feature at
// a fixed 100 frames a second (so every sample rate gives the same beats); the song's main
// tempo from its windowed autocorrelation, bounded to 40..220 BPM with a preference for the
// tempi listeners tap; beats as the best path through tempo and phase over the whole song,
// every tempo from 40 to 220 BPM allowed on each beat with a preference for the tempi
// listeners tap and for the main tempo, so the local tempo may drift, slow down and change
// at a boundary; meter (2, 3 or 4 beats, 6/8 as two) and downbeat from harmonic change and
// bass onsets at the beats. Reports beats with a mark halfway between each two (marks per
// bar = twice the beats per bar), each with its local tempo.
class CkaDENZ5 : public CkaDENZ_If
{
public:
    // kSampleRateError / kChannelCountError for bad arguments, kMemError when out of memory.
    static int CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels);

    ~CkaDENZ5() override;

    int Reset() override;
    int PreAnalysis(const float* const* channels, int numFrames) override;
    int FinishPreAnalysis(bool useDownbeatTempo) override;
    bool IsBPMEstimateReady() const override;
    float CalculateInitialBPMEstimate() override;
    // This variant keeps no onset list or tracker state to store: kInvalidParamError.
    int GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                             float* trackerState, int* downbeatPos, int* barPeriod) const override;
    int SetPreAnalysisResult(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                             float trackerState, int downbeatPos, int barPeriod) override;
    float GetInitialBPMEstimate() const override;
    int SetInitialBPMEstimate(float bpm) override;
    // tempoHint (BPM, 0 for none) replaces the estimated main tempo, and the beat then stays
    // within a third of it; the other arguments are the older variants' and change nothing here.
    int Process(float tempoHint, int startPos, bool reseedAfterBackwardPass, bool adaptTempo) override;
    // Both modes give the same marks: the tracked beats already follow the tempo.
    int GetNumBeatMarks(eTempoModes_t mode) const override;
    float GetOverallTempo(eTempoModes_t mode) const override;
    int GetTimeSignatureIdx(eTempoModes_t mode) const override;
    int GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const override;
    int GetBeatMark(stBeatInfo* out, int i, eTempoModes_t mode) const override;
    void SetBeatMusicOpt(bool on) override { (void) on; }
    int GetBeatPhase(eTempoModes_t mode) const override
    {
        (void) mode;
        return 0;
    }
    int GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const override;

    // The onset feature's rises above the local mean (CTempoSalience::Rises) to beat
    // activation: each rise in units of the 99th percentile of the song's rises (at least a
    // thousandth of the largest), so mostly 0..1.
    static std::vector<float> Activation(std::vector<float> rises);
    // Drops the beats at either end whose onset (the activation's peak within 30 ms) is below
    // a tenth of the median beat's, and a lone onset a bar (four weak beats) away from the
    // rest: the decoding keeps its pulse through a ring-out or a silent lead-in, where a
    // listener taps nothing. Keeps at least two beats.
    static void TrimSilentEnds(std::vector<int>& beatFrames, const std::vector<float>& activation);

private:
    CkaDENZ5(int sampleRate, int numChannels);

    int m_iSampleRate;
    int m_iNumChannels;
    std::unique_ptr<COnsetFlux> m_pFlux;
    bool m_bFinished = false;
    bool m_bProcessed = false;
    float m_fInitialTempo = 0.0f;
    float m_fOverallTempo = 0.0f;
    int m_iBeatsPerBar = 0;
    int m_iFirstDownbeat = 0; // among the beats
    std::vector<stBeatInfoEntry> m_aMarks;
    std::vector<float> m_afActivation; // made once the stream ended, decoded by Process
};
