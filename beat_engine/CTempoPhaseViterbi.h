#pragma once
#include <vector>

// Beats as the most likely path through a joint state space of beat period and beat phase,
// decoded over the whole song (the compact state space published for beat tracking with
// dynamic Bayesian networks): a state is (period in frames, frames since the last beat);
// the phase advances one frame per frame, and only on a beat may the period move, with a
// probability falling exponentially with the relative change, so the tempo may drift,
// slow down and, rarely, jump. The first 1/16 of each period are beat states, which
// observe the activation a, the others (1 - a) / 15; each beat is then placed on the strongest
// frame of its beat states.
class CTempoPhaseViterbi
{
public:
    struct Path
    {
        std::vector<int> beatFrames;  // ascending
        std::vector<int> beatPeriods; // frames per beat at each beat
    };

    // Transition lambda: a relative tempo change r on a beat costs lambda * |r|.
    static constexpr float kTransitionLambda = 100.0f;
    static constexpr int kObservationLambda = 16;

    // activation: numFrames values in 0..1. Periods minPeriod..maxPeriod frames (both at
    // least 2, min <= max); every whole period is a tempo state. Empty for nothing to decode.
    // Memory: one small index per frame and period. Throws std::bad_alloc.
    static Path Decode(const float* activation, int numFrames, int minPeriod, int maxPeriod,
                       float transitionLambda = kTransitionLambda);
};
