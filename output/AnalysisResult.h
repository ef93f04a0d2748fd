#pragma once
#include <juce_core/juce_core.h>

#include <vector>

struct ChordAnalysis;

// What lumo-analyze reports for one file, independent of the output format.
struct AnalysisResult
{
    struct Alternative
    {
        juce::String label;
        float probability = 0.0f;
    };

    struct ChordSegment
    {
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        juce::String label;   // the engine's chord name, e.g. "C:maj", "A:min7", "N"
        juce::String name;    // the label spelled in the local key, e.g. "Bb:maj" in F major
        juce::String numeral; // Roman numeral in the local key, e.g. "IV"; empty for "N"
        float probability = 0.0f;
        std::vector<Alternative> alternatives; // best first
    };

    juce::String file;
    double sampleRate = 0.0;
    double durationSeconds = 0.0;
    float tuningFrequencyHz = 0.0f;
    juce::String chordEngineVersion;
    juce::String beatEngineVersion;
    juce::String settings; // AnalysisSettings' printed form; empty when not known
    std::vector<ChordSegment> chords;

    struct KeySegment
    {
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        juce::String label; // "F:maj"; empty when no key was found
        juce::String name;  // "F major"
        int tonicPitchClass = -1;
        bool minor = false;
        float confidence = 0.0f;
    };
    KeySegment key;               // the song's key
    std::vector<KeySegment> keys; // stretches in one key, in time order

    bool hasBeats = false;          // false with --no-beats
    std::vector<double> beatTimes;  // seconds, ascending
    std::vector<int> beatPositions; // per beat: 1 on the downbeat, 0 when the meter is unknown
    std::vector<float> beatTempi;   // local tempo at each beat, BPM
    float tempoBpm = 0.0f;
    int beatsPerBar = 0;
    int firstDownbeat = 0; // index into beatTimes

    bool fromCache = false;
    juce::String warnings;   // engine messages that did not stop the analysis
    juce::String cacheError; // the cache entry could not be written: the result stands, the run fails

    // Takes the core's chords, versions, settings and (withBeats) beats in the writers' form;
    // the file name and flags are left as they are.
    void setValues(const ChordAnalysis& analysis, bool withBeats);
};
