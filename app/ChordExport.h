#pragma once
#include "core/ChordAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <vector>

// The window's result in files: chords as .lab and JSON as the command line writes them,
// and a Standard MIDI File with one block chord per segment and a click per beat.
class ChordExport
{
public:
    // "start<TAB>end<TAB>label" lines, as lumo-analyze --format lab.
    static juce::String toLab(const ChordAnalysis& analysis, const juce::String& fileName);
    // As lumo-analyze --format json.
    static juce::String toJson(const ChordAnalysis& analysis, const juce::String& fileName);
    // Track 1 tempo and meter, track 2 the chords (channel 1), track 3 the beats (channel 10,
    // a higher click on downbeats). Timed at the song's tempo (120 without beats), so the
    // times read back in seconds as in the analysis.
    static juce::MidiFile toMidi(const ChordAnalysis& analysis);
    // MIDI notes of a chord label, root in the octave below middle C; empty for "N" or
    // anything unreadable.
    static std::vector<int> chordNotes(const std::string& label);

    // Writes `target` by its extension (.lab, .json, .mid); without one of these, writes
    // all three beside it. Each file appears whole or not at all. False with `error` set.
    static bool write(const ChordAnalysis& analysis, const juce::String& sourceName, const juce::File& target,
                      juce::String& error);
};
