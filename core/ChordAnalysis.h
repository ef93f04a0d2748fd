#pragma once
#include <string>
#include <vector>

// The result of one analysis as plain values: what every front end reports.
struct ChordAnalysis
{
    struct Alternative
    {
        std::string label;
        float probability = 0.0f;
    };

    struct Chord
    {
        double startSeconds = 0.0;
        double endSeconds = 0.0; // the next chord's start; the last ends with the audio
        std::string label;       // the engine's chord name, e.g. "C:maj", "A:min7", "N"
        int rootPitchClass = -1; // 0 = C .. 11 = B; -1 for no chord
        float probability = 0.0f;
        std::vector<Alternative> alternatives; // best first
    };

    struct Beat
    {
        double seconds = 0.0;
        int positionInBar = 0; // 1 on the downbeat .. beatsPerBar; 0 when the meter is unknown
    };

    double sampleRate = 0.0;
    int numChannels = 0;
    long long lengthInFrames = 0;
    double durationSeconds = 0.0;
    float tuningFrequencyHz = 0.0f;
    std::vector<Chord> chords;

    bool hasBeatGrid = false; // false without beat tracking or when it found no beats
    std::vector<Beat> beats;  // ascending
    float tempoBpm = 0.0f;
    int beatsPerBar = 0;
    int firstDownbeat = 0; // index into beats

    std::string chordEngineVersion;
    std::string beatEngineVersion; // of the variant that made the beats (see AnalysisCore)
    // What the result was made with, in AnalysisSettings' printed form: the variant, beats
    // on or off and the decoding settings.
    std::string settings;
};
