#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// A short synthetic song with a known chord progression: sustained chord tones, a bass on
// the root and a simple drum pattern. Used by --write-example and by the tests.
class ExampleSong
{
public:
    struct Chord
    {
        int rootPitchClass; // 0 = C .. 11 = B
        bool isMinor;
    };

    // C, G, A minor, F: one chord per 4/4 bar at 120 BPM.
    static std::vector<Chord> defaultProgression();

    // Stereo audio of the progression, secondsPerChord each, drums optional.
    static juce::AudioBuffer<float> render(const std::vector<Chord>& chords, double sampleRate, double secondsPerChord,
                                           bool withDrums);

    // Writes render(defaultProgression(), 44100, 2 s, drums) as 16-bit WAV, or AIFF when
    // the file name ends in .aif or .aiff. Answers false when the file cannot be written.
    static bool write(const juce::File& file);
    static bool write(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
};
