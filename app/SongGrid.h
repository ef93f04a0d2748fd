#pragma once
#include "core/ChordAnalysis.h"
#include "display/DrawnZone.h"

#include <juce_core/juce_core.h>
#include <vector>

// What the window shows of an analysis' beat grid: the marks on the waveform and the
// line of text with tempo, meter and tuning.
class SongGrid
{
public:
    // One mark per beat; bars are numbered from 1 at the first downbeat. Empty without a grid.
    static std::vector<DrawnZone::BeatMark> beatMarks(const ChordAnalysis& analysis);
    // "121 BPM · 3/4 · A4 = 439.6 Hz"; the meter is left out when unknown; empty without beats.
    static juce::String infoLine(const ChordAnalysis& analysis);
};
