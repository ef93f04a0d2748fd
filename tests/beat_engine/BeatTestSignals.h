#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Synthetic rhythm signals with known beats, made by the beat engine's tests.
namespace BeatTestSignals
{
struct Rhythm
{
    std::vector<float> samples;    // mono
    std::vector<double> beatTimes; // seconds
};

// Deterministic white noise in -1..1.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
    }

private:
    uint32_t state;
};

inline void addTone(std::vector<float>& out, int start, double rate, double frequencyHz, double amplitude,
                    double decaySeconds, double lengthSeconds)
{
    const int length = (int) (lengthSeconds * rate);
    for (int i = 0; i < length && start + i < (int) out.size(); ++i)
    {
        const double t = i / rate;
        out[(size_t) (start + i)] +=
            (float) (amplitude * std::exp(-t / decaySeconds) * std::sin(2.0 * M_PI * frequencyHz * t));
    }
}

inline void addNoiseBurst(std::vector<float>& out, int start, double rate, double amplitude, double decaySeconds,
                          Noise& noise)
{
    const int length = (int) (decaySeconds * 6.0 * rate);
    for (int i = 0; i < length && start + i < (int) out.size(); ++i)
        out[(size_t) (start + i)] += (float) (amplitude * std::exp(-(i / rate) / decaySeconds) * noise.next());
}

inline void addNoiseFloor(std::vector<float>& out, double amplitude, Noise& noise)
{
    for (float& sample : out)
        sample += (float) amplitude * noise.next();
}

// A click on every beat; the first beat of each bar is louder and lower.
inline Rhythm makeClickTrack(double rate, double seconds, double bpm, int beatsPerBar, double firstBeatSeconds = 0.5)
{
    Rhythm rhythm;
    rhythm.samples.assign((size_t) (seconds * rate), 0.0f);
    Noise noise(1234);
    const double period = 60.0 / bpm;
    int beat = 0;
    for (double t = firstBeatSeconds; t < seconds - 0.1; t = firstBeatSeconds + (++beat) * period)
    {
        const bool downbeat = beat % beatsPerBar == 0;
        addTone(rhythm.samples, (int) std::lround(t * rate), rate, downbeat ? 880.0 : 1320.0, downbeat ? 0.8 : 0.4,
                0.01, 0.06);
        rhythm.beatTimes.push_back(t);
    }
    addNoiseFloor(rhythm.samples, 0.001, noise);
    return rhythm;
}

// Kick on the first beat of each bar (and the middle beat in 4/4), snare on the others,
// hi-hat on every half beat, and a bass note per bar that changes from bar to bar.
inline Rhythm makeDrumAndBass(double rate, double seconds, double bpm, int beatsPerBar, double firstBeatSeconds = 0.3)
{
    Rhythm rhythm;
    rhythm.samples.assign((size_t) (seconds * rate), 0.0f);
    Noise noise(99);
    const double period = 60.0 / bpm;
    const double bassNotes[] = { 55.0, 73.42, 61.74, 82.41 };
    int beat = 0;
    for (double t = firstBeatSeconds; t < seconds - 0.1; t = firstBeatSeconds + (++beat) * period)
    {
        const int start = (int) std::lround(t * rate);
        const int inBar = beat % beatsPerBar;
        const bool kick = inBar == 0 || (beatsPerBar == 4 && inBar == 2);
        if (kick)
            addTone(rhythm.samples, start, rate, 60.0, 0.7, 0.08, 0.3);
        else
            addNoiseBurst(rhythm.samples, start, rate, 0.35, 0.03, noise);
        addNoiseBurst(rhythm.samples, start, rate, 0.1, 0.008, noise);
        addNoiseBurst(rhythm.samples, (int) std::lround((t + period / 2) * rate), rate, 0.07, 0.008, noise);
        if (inBar == 0)
        {
            const double note = bassNotes[(beat / beatsPerBar) % 4];
            addTone(rhythm.samples, start, rate, note, 0.3, period * beatsPerBar * 0.6, period * beatsPerBar);
        }
        rhythm.beatTimes.push_back(t);
    }
    addNoiseFloor(rhythm.samples, 0.002, noise);
    return rhythm;
}

// Drumless material: a chord per bar (C, Am, F, G), struck on every beat with a soft
// 25 ms attack and held to the next beat (sustained), or its notes one per beat over a
// bass note held through the bar (arpeggio). Only the first note of each bar is accented.
inline Rhythm makeChordPattern(double rate, double seconds, double bpm, int beatsPerBar, bool arpeggio,
                               double firstBeatSeconds = 0.4)
{
    Rhythm rhythm;
    rhythm.samples.assign((size_t) (seconds * rate), 0.0f);
    Noise noise(7);
    const double chords[4][4] = { { 261.63, 329.63, 392.00, 130.81 },
                                  { 220.00, 261.63, 329.63, 110.00 },
                                  { 174.61, 220.00, 261.63, 87.31 },
                                  { 196.00, 246.94, 293.66, 98.00 } };
    const double period = 60.0 / bpm;
    auto addNote = [&](double t, double frequency, double amplitude, double length) {
        const int start = (int) std::lround(t * rate);
        const int n = (int) (length * rate);
        for (int i = 0; i < n && start + i < (int) rhythm.samples.size(); ++i)
        {
            const double u = i / rate;
            const double envelope =
                std::min(1.0, u / 0.025) * std::exp(-u / (2.0 * length)) * std::min(1.0, (length - u) / 0.02);
            const double phase = 2.0 * M_PI * frequency * u;
            rhythm.samples[(size_t) (start + i)] +=
                (float) (amplitude * envelope
                         * (std::sin(phase) + 0.4 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase)));
        }
    };
    int beat = 0;
    for (double t = firstBeatSeconds; t < seconds - 0.1; t = firstBeatSeconds + (++beat) * period)
    {
        const int inBar = beat % beatsPerBar;
        const auto& chord = chords[(beat / beatsPerBar) % 4];
        const double accent = inBar == 0 ? 1.0 : 0.6;
        if (arpeggio)
        {
            addNote(t, chord[inBar % 3], 0.25 * accent, period);
            if (inBar == 0)
                addNote(t, chord[3], 0.3, period * beatsPerBar);
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                addNote(t, chord[k], 0.12 * accent, period);
        }
        rhythm.beatTimes.push_back(t);
    }
    addNoiseFloor(rhythm.samples, 0.001, noise);
    return rhythm;
}

// F-measure of estimated beat times against the truth within +-tolerance seconds,
// ignoring beats (of either list) before skipSeconds; each truth beat matches once.
inline double beatFMeasure(const std::vector<double>& truth, const std::vector<double>& estimate,
                           double tolerance = 0.07, double skipSeconds = 5.0)
{
    std::vector<double> reference, estimated;
    for (double t : truth)
        if (t >= skipSeconds)
            reference.push_back(t);
    for (double t : estimate)
        if (t >= skipSeconds)
            estimated.push_back(t);
    if (reference.empty() || estimated.empty())
        return reference.empty() && estimated.empty() ? 1.0 : 0.0;
    std::vector<bool> used(reference.size(), false);
    int hits = 0;
    for (double t : estimated)
    {
        for (size_t r = 0; r < reference.size(); ++r)
        {
            if (! used[r] && std::fabs(reference[r] - t) <= tolerance)
            {
                used[r] = true;
                ++hits;
                break;
            }
        }
    }
    const double precision = (double) hits / (double) estimated.size();
    const double recall = (double) hits / (double) reference.size();
    return precision + recall > 0.0 ? 2.0 * precision * recall / (precision + recall) : 0.0;
}
}
