#pragma once
#include "core/ChordAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <vector>

// The window's result in files: chords as .lab and JSON as the command line writes them,
// the chord chart as ChordPro and MusicXML, and a Standard MIDI File with one block chord
// per segment and a click per beat; each as analysed or transposed.
class ChordExport
{
public:
    // Track 1 tempo and meter, track 2 the chords (channel 1), track 3 the beats (channel 10,
    // a higher click on downbeats). One quarter note per beat, with a tempo event wherever
    // the next beat comes sooner or later, so the file's bars are the song's and its times read back in seconds as in the
    // analysis; a meter event where the bar's length changes. 120 BPM without beats.
    static juce::MidiFile toMidi(const ChordAnalysis& analysis);
    // The chart by bars, as lumo-analyze --format chordpro|musicxml writes it at 0.
    static juce::String toChordPro(const ChordAnalysis& analysis, const juce::String& fileName, int semitones);
    static juce::String toMusicXml(const ChordAnalysis& analysis, const juce::String& fileName, int semitones);
    // The chords moved by `semitones`: labels spelled as the chart spells them, roots moved.
    static ChordAnalysis transposed(const ChordAnalysis& analysis, int semitones);
    // MIDI notes of a chord label, root in the octave below middle C; empty for "N" or
    // anything unreadable.
    static std::vector<int> chordNotes(const std::string& label);

    // Writes `target` by its extension (.lab, .json, .mid, .cho, .musicxml); without one of
    // these, writes all five beside it. With `semitones` not 0 the transposed files follow,
    // named "NAME (Key +2).EXT". Each file appears whole or not at all. False with `error` set.
    static bool write(const ChordAnalysis& analysis, const juce::String& sourceName, const juce::File& target,
                      juce::String& error, int semitones = 0);
    // "song (Key +2).lab" beside "song.lab".
    static juce::File transposedFile(const juce::File& file, int semitones);
};
