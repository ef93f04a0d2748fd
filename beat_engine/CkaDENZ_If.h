#pragma once
#include "beat_engine/BeatRecords.h"
#include "beat_engine/CkaDENZResultIf.h"

#include <vector>

// The beat tracking engine: audio blocks in; beats, tempo, meter and first downbeat out.
// Feed the whole stream through PreAnalysis, close it with FinishPreAnalysis, run Process
// and copy the outcome with GetResult. One object is used by one thread at a time.
// Functions answer an error code of kaDENZ::Error_t unless stated otherwise.
class CkaDENZ_If
{
public:
    enum ekaDENZVersion_t : int
    {
        kEngineClassic = 0, // CkaDENZ
        kEngineV3 = 1,      // CkaDENZ3
        kEngineV4 = 2,      // CkaDENZ4
        kEngineV5 = 3       // CkaDENZ5: tempo and phase decoded over the whole song
    };

    enum Version_t : int
    {
        kMajor = 0,
        kMinor = 1,
        kPatch = 2,
        kBuild = 3
    };

    // Which beat set to read: the tracked beats, or the constant-tempo grid fitted to them.
    enum eTempoModes_t : int
    {
        kTempoModeVariable = 0,
        kTempoModeStatic = 1
    };

    // Length of a downbeat analysis window, seconds.
    static constexpr float kMinWindowSeconds = 1.0f;
    static constexpr float kMaxWindowSeconds = 300.0f;
    // Range of CalculateInitialBPMEstimate, BPM.
    static constexpr float kInitialTempoLowest = 65.0f;
    static constexpr float kInitialTempoHighest = 180.0f;

    static int GetVersion(Version_t component);
    // Local tempo at each beat, BPM: 60 s over the median of the (up to) four intervals
    // around it, so one early or late beat does not show as a tempo change. beatSeconds
    // ascending; empty for fewer than two beats.
    static std::vector<float> LocalTempi(const std::vector<double>& beatSeconds);
    static const char* GetBuildDate();

    // Sets out to null first. Window length: seconds per downbeat analysis window
    // (kMinWindowSeconds..kMaxWindowSeconds; the classic engine ignores it). Refuses an unknown variant or a bad
    // window length with kInvalidParamError, a failed creation with kMemError.
    static int CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, ekaDENZVersion_t variant,
                              float windowLengthSeconds);
    // kInvalidParamError for null; otherwise destroys and nulls.
    static int DestroyInstance(CkaDENZ_If*& engine);

    // Forgets all audio and results.
    virtual int Reset() = 0;
    // One block: numFrames samples per channel, one pointer per channel.
    virtual int PreAnalysis(const float* const* channels, int numFrames) = 0;
    // End of stream. With fewer than 4 onsets the analysis stays unfinished.
    virtual int FinishPreAnalysis(bool useDownbeatTempo) = 0;
    virtual bool IsBPMEstimateReady() const = 0;
    // The initial tempo folded into kInitialTempoLowest..kInitialTempoHighest (0 stays 0).
    virtual float CalculateInitialBPMEstimate() = 0;
    // Hands out the finished pre-analysis for storage; kNotReadyError before it finished.
    virtual int GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                                     float* trackerState, int* downbeatPos, int* barPeriod) const = 0;
    // Restores a stored pre-analysis instead of feeding audio; kInvalidParamError for null
    // buffers, a grid count other than CBeatTrackIf::kNumHypotheses (7) or a tracker state that is not a positive number.
    virtual int SetPreAnalysisResult(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                                     float trackerState, int downbeatPos, int barPeriod) = 0;
    virtual float GetInitialBPMEstimate() const = 0;
    virtual int SetInitialBPMEstimate(float bpm) = 0;
    // Tracks the beats. tempoHint 0: no hint; startPos 0: start at the downbeat found.
    virtual int Process(float tempoHint, int startPos, bool reseedAfterBackwardPass, bool adaptTempo) = 0;
    virtual int GetNumBeatMarks(eTempoModes_t mode) const = 0;
    virtual float GetOverallTempo(eTempoModes_t mode) const = 0;
    // Beat marks per bar (two marks per beat of the tempo); 0 when unknown.
    virtual int GetTimeSignatureIdx(eTempoModes_t mode) const = 0;
    // Index, modulo beatsPerBar (0: GetTimeSignatureIdx), of the beat at the first downbeat.
    virtual int GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const = 0;
    // kInvalidParamError unless 0 <= i < GetNumBeatMarks(mode).
    virtual int GetBeatMark(stBeatInfo* out, int i, eTempoModes_t mode) const = 0;
    // Favours meters with a multiple of 4 marks per bar (version-3 engine only).
    virtual void SetBeatMusicOpt(bool on) = 0;
    // Which half of the marks are beats (0 or 1); -1 when the variant does not say.
    virtual int GetBeatPhase(eTempoModes_t mode) const
    {
        (void) mode;
        return -1;
    }
    // Empties the result, then fills it with the beats of the chosen set.
    virtual int GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const = 0;

    virtual ~CkaDENZ_If() = default;

protected:
    // A finite length within kMinWindowSeconds..kMaxWindowSeconds.
    static bool isValidWindowLength(float seconds);
    // Halved or doubled into kInitialTempoLowest..kInitialTempoHighest; 0 for a tempo
    // that is not a positive finite number.
    static float foldInitialTempo(float tempo);
    // GetResult for every variant: beat positions become seconds at sampleRate.
    int fillResult(CkaDENZResultIf* result, eTempoModes_t mode, int sampleRate) const;
    // Overall tempo of beat marks: the mean fTempo around the fullest 10 BPM bin; 0 without marks.
    static float histogramTempo(const stBeatInfoEntry* marks, int count);
};
