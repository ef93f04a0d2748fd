/*
 * Copies a beat engine result into an analysis: the overall tempo, meter and first downbeat, then
 * each beat's time and bar position, and finally a local tempo per beat that
 * CkaDENZ_If::LocalTempi computes from the beat times.
 */
#include "core/BeatGrid.h"

#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/CkaDENZ_If.h"

void BeatGrid::fill(const CkaDENZResultIf& result, ChordAnalysis& analysis)
{
    analysis.tempoBpm = result.GetOverallTempo();
    analysis.beatsPerBar = result.GetBeatsPerBar();
    analysis.firstDownbeat = result.GetFirstDownbeatBeatIdx();
    analysis.beats.clear();
    const int numBeats = result.GetNumBeats();
    for (int i = 0; i < numBeats; ++i)
    {
        ChordAnalysis::Beat beat;
        beat.seconds = result.GetBeatSeconds(i);
        beat.positionInBar = result.GetBeatPositionInBar(i);
        analysis.beats.push_back(beat);
    }
    std::vector<double> seconds;
    for (const auto& beat : analysis.beats)
        seconds.push_back(beat.seconds);
    const std::vector<float> tempi = CkaDENZ_If::LocalTempi(seconds);
    // Tempi are matched to beats by index; beats without a tempo keep 0.
    for (size_t i = 0; i < tempi.size(); ++i)
        analysis.beats[i].tempoBpm = tempi[i];
    // The grid flag follows the count of beat marks, not the beats copied above.
    analysis.hasBeatGrid = result.GetNumBeatMarks() > 0;
}
