#pragma once
#include "BeatTestSignals.h"

#include <cmath>
#include <functional>
#include <vector>

// Drum and bass patterns played at a tempo that moves: the beat times follow a tempo given
// per beat, so a ramp, a sudden change or a ritardando has exact truth.
namespace PerformedRhythm
{
struct Song
{
    std::vector<float> samples; // mono
    std::vector<double> beatTimes;
    std::vector<double> beatTempi; // BPM from each beat to the next
    int beatsPerBar = 4;
};

enum class Feel
{
    straight, // hi-hat on every half beat
    swung,    // the second eighth at two thirds of the beat
    compound  // three eighths a beat (6/8 counted in two)
};

// numBeats beat times from firstBeat on, beat k lasting 60 / tempoAt(k) seconds.
inline std::vector<double> beatTimes(int numBeats, double firstBeat, const std::function<double(int)>& tempoAt,
                                     std::vector<double>& tempi)
{
    std::vector<double> times;
    double t = firstBeat;
    for (int k = 0; k < numBeats; ++k)
    {
        times.push_back(t);
        tempi.push_back(tempoAt(k));
        t += 60.0 / tempoAt(k);
    }
    return times;
}

// Kick on each bar's first beat (and the middle one of four), snare on the others, hi-hats
// on the subdivisions of the feel, a bass note per bar that changes from bar to bar.
// The song lasts one second past its last beat.
inline Song makeSong(double rate, int numBeats, int beatsPerBar, Feel feel, const std::function<double(int)>& tempoAt,
                     double level = 1.0)
{
    using namespace BeatTestSignals;
    Song song;
    song.beatsPerBar = beatsPerBar;
    song.beatTimes = beatTimes(numBeats, 0.4, tempoAt, song.beatTempi);
    song.samples.assign((size_t) ((song.beatTimes.back() + 60.0 / song.beatTempi.back() + 1.0) * rate), 0.0f);
    Noise noise(4711);
    const double bassNotes[] = { 55.0, 73.42, 61.74, 82.41 };
    for (size_t k = 0; k < song.beatTimes.size(); ++k)
    {
        const double t = song.beatTimes[k];
        const double period = 60.0 / song.beatTempi[k];
        const int start = (int) std::lround(t * rate);
        const int inBar = (int) k % beatsPerBar;
        if (inBar == 0 || (beatsPerBar == 4 && inBar == 2))
            addTone(song.samples, start, rate, 60.0, 0.7 * level, 0.08, 0.3);
        else
            addNoiseBurst(song.samples, start, rate, 0.35 * level, 0.03, noise);
        addNoiseBurst(song.samples, start, rate, 0.1 * level, 0.008, noise);
        const double straight[] = { 0.5 }, swung[] = { 2.0 / 3.0 }, compound[] = { 1.0 / 3.0, 2.0 / 3.0 };
        const double* offbeats = feel == Feel::straight ? straight : feel == Feel::swung ? swung : compound;
        const int numOffbeats = feel == Feel::compound ? 2 : 1;
        for (int o = 0; o < numOffbeats; ++o)
            addNoiseBurst(song.samples, (int) std::lround((t + offbeats[o] * period) * rate), rate, 0.07 * level, 0.008,
                          noise);
        if (inBar == 0)
            addTone(song.samples, start, rate, bassNotes[(k / (size_t) beatsPerBar) % 4], 0.3 * level,
                    period * beatsPerBar * 0.6, period * beatsPerBar);
    }
    addNoiseFloor(song.samples, 0.002 * level, noise);
    return song;
}
}
