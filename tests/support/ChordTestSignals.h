#pragma once

// Synthetic signals with known pitch content for the chord engine's tests and
// benchmarks (no JUCE, no files).

#include <cmath>
#include <cstdint>
#include <vector>

namespace ChordTestSignals
{

inline double midiToHz(double midiPitch, double tuningHz = 440.0)
{
    return tuningHz * std::pow(2.0, (midiPitch - 69.0) / 12.0);
}

// Adds a tone with numPartials harmonics whose amplitudes fall by partialDecay
// per partial, starting at amplitude, to out[startSample .. startSample + numSamples - 1].
// A 10 ms fade at both ends avoids clicks that would smear the spectrum.
inline void addHarmonicTone(std::vector<float>& out, double sampleRate, double frequencyHz, int64_t startSample,
                            int64_t numSamples, float amplitude, int numPartials = 6, double partialDecay = 0.6)
{
    const double twoPi = 6.283185307179586;
    const int64_t fade = int64_t(0.01 * sampleRate);
    for (int64_t i = 0; i < numSamples && startSample + i < int64_t(out.size()); ++i)
    {
        double envelope = 1.0;
        if (i < fade)
            envelope = double(i) / double(fade);
        else if (numSamples - i < fade)
            envelope = double(numSamples - i) / double(fade);

        double value = 0.0, partialAmplitude = 1.0;
        for (int h = 1; h <= numPartials; ++h, partialAmplitude *= partialDecay)
        {
            const double f = frequencyHz * h;
            if (f >= sampleRate * 0.5)
                break;
            value += partialAmplitude * std::sin(twoPi * f * double(i) / sampleRate);
        }
        out[size_t(startSample + i)] += float(amplitude * envelope * value);
    }
}

inline std::vector<float> makeSine(double sampleRate, double frequencyHz, int64_t numSamples, float amplitude = 0.5f)
{
    std::vector<float> out(size_t(numSamples), 0.0f);
    addHarmonicTone(out, sampleRate, frequencyHz, 0, numSamples, amplitude, 1);
    return out;
}

struct ChordSpan
{
    int rootPitchClass; // 0 = C .. 11 = B
    bool isMinor;
    double seconds;
};

// A chord as played: the treble notes and one bass note (MIDI pitches), for voicings
// whose lowest note is not the root.
struct VoicedChordSpan
{
    std::vector<int> trebleMidiPitches;
    int bassMidiPitch;
    double seconds;
};

// The same tone shapes as makeProgression: treble notes at 0.15, the bass at 0.25 with
// eight slowly falling partials.
inline std::vector<float> makeVoicedProgression(const std::vector<VoicedChordSpan>& chords, double sampleRate,
                                                double tuningHz = 440.0)
{
    double total = 0.0;
    for (const auto& c : chords)
        total += c.seconds;
    std::vector<float> out(size_t(total * sampleRate) + 1, 0.0f);

    int64_t start = 0;
    for (const auto& c : chords)
    {
        const int64_t length = int64_t(c.seconds * sampleRate);
        for (int pitch : c.trebleMidiPitches)
            addHarmonicTone(out, sampleRate, midiToHz(pitch, tuningHz), start, length, 0.15f);
        addHarmonicTone(out, sampleRate, midiToHz(c.bassMidiPitch, tuningHz), start, length, 0.25f, 8, 0.7);
        start += length;
    }
    return out;
}

// Triad in the octave above middle C plus the root two octaves lower as bass.
// Returns the mono signal; tuningHz shifts every pitch.
inline std::vector<float> makeProgression(const std::vector<ChordSpan>& chords, double sampleRate,
                                          double tuningHz = 440.0)
{
    std::vector<VoicedChordSpan> voiced;
    for (const auto& c : chords)
    {
        const int root = 60 + c.rootPitchClass;
        voiced.push_back({ { root, root + (c.isMinor ? 3 : 4), root + 7 }, root - 24, c.seconds });
    }
    return makeVoicedProgression(voiced, sampleRate, tuningHz);
}

} // namespace ChordTestSignals
