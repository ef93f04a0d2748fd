#include "core/BeatGrid.h"

#include "beat_engine/CkaDENZResultIf.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The beat engine marks every half beat (two marks per beat of its tempo, and its beats
// per bar count marks). The beats are every second mark; which half is on the beat is
// decided by the chord changes, which the chord engine places on marks and which mostly
// fall on beats, and failing them by the engine's first downbeat.
void BeatGrid::fill(const CkaDENZResultIf& beats, ChordAnalysis& analysis)
{
    const int numMarks = beats.GetNumBeatMarks();
    std::vector<double> marks;
    for (int i = 0; i < numMarks; ++i)
        marks.push_back(beats.GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec));

    int votes[2] = { 0, 0 };
    for (size_t c = 1; c < analysis.chords.size(); ++c)
    {
        const double start = analysis.chords[c].startSeconds;
        const auto next = std::lower_bound(marks.begin(), marks.end(), start);
        for (auto candidate : { next, next == marks.begin() ? marks.end() : std::prev(next) })
            if (candidate != marks.end() && std::abs(*candidate - start) < 0.02)
            {
                ++votes[(candidate - marks.begin()) % 2];
                break;
            }
    }
    const int firstDownbeatMark = std::max(0, beats.GetFirstDownBeatIdx());
    const int phase = votes[0] != votes[1] ? (votes[0] > votes[1] ? 0 : 1) : firstDownbeatMark % 2;

    analysis.tempoBpm = beats.GetOverallTempo();
    analysis.beatsPerBar = beats.GetTimeSignatureIdx() / 2;
    const int downbeat = std::max(0, (firstDownbeatMark - phase + 1) / 2);
    analysis.firstDownbeat = analysis.beatsPerBar > 0 ? downbeat % analysis.beatsPerBar : downbeat;

    analysis.beats.clear();
    for (int i = phase; i < numMarks; i += 2)
    {
        ChordAnalysis::Beat beat;
        beat.seconds = marks[(size_t) i];
        const int index = (int) analysis.beats.size();
        if (analysis.beatsPerBar > 0)
            beat.positionInBar = ((index - analysis.firstDownbeat) % analysis.beatsPerBar + analysis.beatsPerBar)
                                     % analysis.beatsPerBar
                                 + 1;
        analysis.beats.push_back(beat);
    }
    analysis.hasBeatGrid = numMarks > 0;
}
