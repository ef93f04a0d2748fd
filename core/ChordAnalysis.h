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
        std::string name;                      // the label with its root spelled in the local key ("Bb:maj" in F major)
        std::string numeral;                   // Roman numeral in the local key ("IV", "V7", "bVII"); "" for no chord
    };

    // A key of the song: the global one, or one stretch of it where it stays in a key.
    struct Key
    {
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        int tonicPitchClass = -1; // 0 = C .. 11 = B; -1 when no key was found (silence)
        bool minor = false;
        float confidence = 0.0f; // 0..1
        std::string name;        // "F major", "C# minor"; "" without a key
        std::string label;       // "F:maj", "C#:min"; "" without a key

        bool isKnown() const { return tonicPitchClass >= 0; }
    };

    struct Beat
    {
        double seconds = 0.0;
        int positionInBar = 0; // 1 on the downbeat .. beatsPerBar; 0 when the meter is unknown
        float tempoBpm = 0.0f; // local tempo: 60 s over the median of the (up to) four intervals around the beat
    };

    double sampleRate = 0.0;
    int numChannels = 0;
    long long lengthInFrames = 0;
    double durationSeconds = 0.0;
    float tuningFrequencyHz = 0.0f;
    std::vector<Chord> chords;
    Key key;               // the song's key, over the whole song
    std::vector<Key> keys; // where the key changes: contiguous stretches in time order

    bool beatTracking = false; // beats were asked for (the grid may still be empty: none found)
    bool hasBeatGrid = false;  // false without beat tracking or when it found no beats
    std::vector<Beat> beats;   // ascending
    float tempoBpm = 0.0f;
    int beatsPerBar = 0;
    int firstDownbeat = 0; // index into beats

    std::string chordEngineVersion;
    std::string beatEngineVersion; // of the variant that made the beats (see AnalysisCore)
    // What the result was made with, in AnalysisSettings' printed form: the variant, beats
    // on or off and the decoding settings.
    std::string settings;
};
