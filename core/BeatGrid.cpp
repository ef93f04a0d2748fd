#include "core/BeatGrid.h"

#include "beat_engine/CkaDENZResultIf.h"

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
    analysis.hasBeatGrid = result.GetNumBeatMarks() > 0;
}
