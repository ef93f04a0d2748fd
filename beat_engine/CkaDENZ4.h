#pragma once
#include "beat_engine/CkaDENZ3.h"

#include <vector>

// The version-4 engine: the version-3 pipeline with the bar measured over the span its
// meter is counted on, chroma changes placed where the new harmony starts, and a starting
// tempo chosen among simple ratios of the bar's tempo by how well the onsets repeat at
// that beat period, weighed by how common the tempo is. Reports beats, not half-beat
// marks: every second mark, in the phase of the downbeat, with a beats-per-bar value
// from the strongest bar-scale periodicity folded to 3, 4, 5 or 7 beats. The tracker's
// marks are then moved onto the one path through the song that meets the most onset
// strength at their spacing, so a tracker drifting onto off-beat onsets comes back.
class CkaDENZ4 : public CkaDENZ3
{
public:
    static int CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, float windowSeconds,
                              COnsetTracking* onsetTracker = nullptr);

    // Marks per bar: twice the beats per bar.
    int GetTimeSignatureIdx(eTempoModes_t mode) const override;
    // Index of the downbeat's mark, which is always a beat; modulo beatsPerBar (0: the
    // marks per bar).
    int GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const override;

    // Beats per bar for a bar of barSamples at beatSamples per beat: the nearest whole
    // number, halved while above 5 and even (or above 8), doubled below 3; 0 for no bar.
    static int FoldBeatsPerBar(float barSamples, float beatSamples);
    // The tempo among base x {1/2, 2/3, 3/4, 1, 4/3, 3/2, 2} that best fits the onsets:
    // autocorrelation of the onset energies at 1..4 beat periods, times a log-normal weight
    // around 120 BPM. base itself when there are no onsets to judge by. When base counts
    // meter beats to the bar and meter is 5 or 7 (rare), the bar's tempo times 2, 3, 4, 6
    // and 8 are candidates too.
    static float ChooseTempo(const stBeatInfoEntry* onsets, int numOnsets, int sampleRate, float base, int meter = 0);
    // Positions of the marks, about `period` samples apart from `first` to `last`, that
    // meet the most onset strength, each interval's departure from the period costing
    // as a log-normal: one path through the whole song, so a stretch of off-beat onsets
    // cannot pull it away for good. Empty for no period or an empty span.
    static std::vector<int> BestMarkPath(const stBeatInfoEntry* onsets, int numOnsets, float period, int first,
                                         int last);

protected:
    CkaDENZ4(int sampleRate, int numChannels, float windowSeconds);
    float startingTempo(bool useDownbeatTempo) const override;
    float seedingTempo(float tempo) const override { return tempo; }
    void afterTracking() override;
    // The tracker's marks moved onto the best path at their own median spacing.
    void retimeMarks();

private:
    int m_aiBeatsPerBar[2] = { 0, 0 };
    int m_aiDownbeatMark[2] = { 0, 0 };
};
