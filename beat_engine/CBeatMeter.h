#pragma once
#include <vector>

// Meter and downbeat from beats that are already known: bars start where the harmony
// changes and the bass enters. For each beat, the change of the chroma between the beat
// before it and the beat after it, and the bass onset strength at it, each as a standard
// score; for 2, 3 and 4 beats a bar and every phase, how much more the downbeats show of
// both than the other beats. The best count and phase win; 2 and 4 that tie keep 4, the
// common meter of songs, unless the beats divide in three (6/8 counted in two).
class CBeatMeter
{
public:
    struct Meter
    {
        int beatsPerBar = 0;   // 0 when unknown
        int firstDownbeat = 0; // index of the first downbeat among the beats, below beatsPerBar
    };

    // beatFrames ascending, in frames of the onset feature; chroma holds 12 values per
    // framesPerChroma frames. Unknown for fewer than eight beats.
    static Meter Estimate(const std::vector<int>& beatFrames, const std::vector<float>& flux,
                          const std::vector<float>& bassFlux, const std::vector<float>& chroma, int framesPerChroma);
    // How much more the beats at phase (mod beatsPerBar) show than the others, in the
    // units of the evidence's spread.
    static float Contrast(const std::vector<float>& evidence, int beatsPerBar, int phase);
    // True when the onsets between the beats fall at thirds rather than halves.
    static bool DividesInThree(const std::vector<int>& beatFrames, const std::vector<float>& flux);
};
