#pragma once
#include "core/ChordChart.h"

#include <juce_core/juce_core.h>

// A chord chart as a file that chord-sheet and notation programs open: ChordPro (a grid
// of bars, one cell per beat, "%" for a repeated bar) and MusicXML (one measure per bar,
// the chords as <harmony> symbols over rests, at the song's tempo and meters).
class ChartWriter
{
public:
    // `title` is the song's name (the file's name without its extension).
    static juce::String toChordPro(const ChordChart& chart, const juce::String& title);
    static juce::String toMusicXml(const ChordChart& chart, const juce::String& title);

    // The title written for an input path: its file name without the extension.
    static juce::String titleOf(const juce::String& path);
};
