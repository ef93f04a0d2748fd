#pragma once
#include <vector>

// Beats as the most likely path through a joint state space of beat period and beat phase,
// decoded over the whole song (the compact state space published for beat tracking with
// dynamic Bayesian networks): a state is (period in frames, frames since the last beat);
// the phase advances one frame per frame, and only on a beat may the period move, with a
// probability falling exponentially with the relative change, so the tempo may drift,
// slow down and, rarely, jump. By default the first 1/16 of each period are beat states, which
// observe the activation a, the others (1 - a) / 15; each beat is then placed on the strongest
// frame of its beat states. Options give each beat a fixed number of beat states and add a
// tempo preference on every beat.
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

    struct Options
    {
        float transitionLambda = kTransitionLambda;
        // Frames of beat states per beat; 0 for the first 1/16 of each period. With one, a
        // beat earns the same for an onset at any tempo (a wider window would let slow
        // tempi collect more frames of each onset).
        int beatStates = 0;
        // Log preference of each period from minPeriod on, added on every beat (empty: none).
        std::vector<float> beatPrior;
    };

    // activation: numFrames values in 0..1. Periods minPeriod..maxPeriod frames (both at
    // least 2, min <= max); every whole period is a tempo state. Empty for nothing to decode.
    // Memory: one byte per frame and period (two beyond 256 periods). Throws std::bad_alloc;
    // std::invalid_argument when a beat prior's size is not the number of periods.
    static Path Decode(const float* activation, int numFrames, int minPeriod, int maxPeriod,
                       float transitionLambda = kTransitionLambda);
    static Path Decode(const float* activation, int numFrames, int minPeriod, int maxPeriod, const Options& options);

private:
    template <typename Index>
    static Path decodeWith(const float* activation, int numFrames, int minPeriod, int maxPeriod,
                           const Options& options);
};
