/*
 * Finds the most likely sequence of beats through a joint space of beat period and phase by
 * Viterbi decoding over all frames in one call. The public Decode overloads check the arguments
 * and choose how wide the stored back pointers are. decodeWith builds the states, the log
 * transition table and each period's band of predecessors. It then runs a forward pass that keeps
 * scores for the current frame only, walks the back pointers from the best final state, and moves
 * each beat to its strongest frame. No state is kept between calls.
 */
#include "beat_engine/CTempoPhaseViterbi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

CTempoPhaseViterbi::Path CTempoPhaseViterbi::Decode(const float* activation, int numFrames, int minPeriod,
                                                    int maxPeriod, float transitionLambda)
{
    // Every option but the lambda keeps its default: beat states cover the first 1/16 of each
    // period, and no tempo prior is added.
    Options options;
    options.transitionLambda = transitionLambda;
    return Decode(activation, numFrames, minPeriod, maxPeriod, options);
}

CTempoPhaseViterbi::Path CTempoPhaseViterbi::Decode(const float* activation, int numFrames, int minPeriod,
                                                    int maxPeriod, const Options& options)
{
    // Fewer than two frames, a period under two or an empty range give an empty path rather than
    // an error.
    if (activation == nullptr || numFrames < 2 || minPeriod < 2 || maxPeriod < minPeriod)
        return {};
    // Example: periods 27..150 give 124 tempo states. A wider range is cut to its 65535 shortest
    // periods.
    const int numTempi = std::min(maxPeriod - minPeriod + 1, 65535);
    if (! options.beatPrior.empty() && (int) options.beatPrior.size() != numTempi)
        throw std::invalid_argument("beat prior: one value per period");
    // Back pointers index into each period's band of possible predecessors: one byte each
    // for up to 256 periods (40..220 BPM at 100 frames a second are 124).
    if (numTempi <= 256)
        return decodeWith<uint8_t>(activation, numFrames, minPeriod, maxPeriod, options);
    return decodeWith<uint16_t>(activation, numFrames, minPeriod, maxPeriod, options);
}

template <typename Index>
CTempoPhaseViterbi::Path CTempoPhaseViterbi::decodeWith(const float* activation, int numFrames, int minPeriod,
                                                        int maxPeriod, const Options& options)
{
    Path path;
    const float transitionLambda = options.transitionLambda;
    const int numTempi = std::min(maxPeriod - minPeriod + 1, 65535);
    // period[j] is minPeriod + j. offset[j] is where period j's run of period[j] phase scores
    // begins in score. beatStates[j] counts its beat phases. head[j] is the score slot of phase 0,
    // so the phases form a ring that is rotated instead of copied each frame.
    std::vector<int> period((size_t) numTempi), offset((size_t) numTempi), beatStates((size_t) numTempi),
        head((size_t) numTempi, 0);
    int numStates = 0;
    for (int j = 0; j < numTempi; ++j)
    {
        period[(size_t) j] = minPeriod + j;
        offset[(size_t) j] = numStates;
        // By default this is ceil(period / 16), so 50 frames give 4 and 17 give 2; a fixed count
        // is cut to the period.
        beatStates[(size_t) j] = options.beatStates > 0
                                     ? std::min(options.beatStates, period[(size_t) j])
                                     : (period[(size_t) j] + kObservationLambda - 1) / kObservationLambda;
        numStates += period[(size_t) j];
    }
    // log P(to | from) on a beat, rows normalised; changes too unlikely to matter are left out.
    const double never = -std::numeric_limits<double>::infinity();
    std::vector<double> transition((size_t) numTempi * (size_t) numTempi, never);
    for (int from = 0; from < numTempi; ++from)
    {
        double sum = 0.0;
        for (int to = 0; to < numTempi; ++to)
        {
            const double ratio = (double) period[(size_t) to] / period[(size_t) from];
            // Example at lambda 100: from period 50 to 51 the ratio is 1.02, so p = exp(-2) ≈
            // 0.135 before normalising. Pairs with p at or below 1e-16, a relative change above
            // about 0.37, stay at minus infinity.
            const double p = std::exp(-transitionLambda * std::fabs(ratio - 1.0));
            if (p > 1e-16)
            {
                transition[(size_t) from * (size_t) numTempi + (size_t) to] = p;
                sum += p;
            }
        }
        // Dividing by the row sum makes the kept probabilities of leaving one period add to 1. The
        // diagonal always has p = 1 and is kept, so sum is never 0.
        for (int to = 0; to < numTempi; ++to)
        {
            double& t = transition[(size_t) from * (size_t) numTempi + (size_t) to];
            if (t != never)
                t = std::log(t / sum);
        }
    }
    // Each period's possible predecessors form one band: only it is searched.
    std::vector<int> bandFirst((size_t) numTempi, 0), bandEnd((size_t) numTempi, 0);
    for (int to = 0; to < numTempi; ++to)
    {
        int f = 0;
        // Finds the first predecessor with a finite transition, then extends the band while
        // transitions stay finite. Back pointers store only the offset within this band.
        while (f < numTempi && transition[(size_t) f * (size_t) numTempi + (size_t) to] == never)
            ++f;
        bandFirst[(size_t) to] = f;
        bandEnd[(size_t) to] = f;
        while (bandEnd[(size_t) to] < numTempi
               && transition[(size_t) bandEnd[(size_t) to] * (size_t) numTempi + (size_t) to] != never)
            ++bandEnd[(size_t) to];
        // A band wider than Index can count would wrap the stored offsets. Decode picks Index so
        // that the number of periods, and so every band, fits.
        if (bandEnd[(size_t) to] - f > (int) std::numeric_limits<Index>::max() + 1)
            throw std::invalid_argument("tempo band too wide for its back pointers");
    }

    auto observation = [&](int t) {
        // Clamping keeps both logarithms finite. The result is the log ratio of a beat state's
        // likelihood a to a non-beat state's (1 - a) / 15, so only beat states need it added.
        // Example: a = 0.5 gives log 15 ≈ 2.71, and any a below 1/16 gives a negative value.
        const double a = std::min(0.999, std::max(1e-4, (double) activation[t]));
        // Beat states' log-likelihood above the others'.
        return std::log(a) - std::log((1.0 - a) / (kObservationLambda - 1));
    };
    // All states start equal at 0, so the decoding may begin at any period and phase.
    std::vector<double> score((size_t) numStates, 0.0);
    auto addToBeatStates = [&](double delta) {
        for (int j = 0; j < numTempi; ++j)
        {
            const int tau = period[(size_t) j];
            for (int p = 0; p < beatStates[(size_t) j]; ++p)
                score[(size_t) (offset[(size_t) j] + (head[(size_t) j] + p) % tau)] += delta;
        }
    };
    addToBeatStates(observation(0));

    // Only a beat state may come from another period: one index per frame and period.
    std::vector<Index> from((size_t) numFrames * (size_t) numTempi, 0);
    std::vector<double> last((size_t) numTempi), best((size_t) numTempi);
    for (int t = 1; t < numFrames; ++t)
    {
        for (int j = 0; j < numTempi; ++j)
        {
            const int tau = period[(size_t) j];
            // Only the last phase, tau - 1, moves on to a beat, so only its score competes for the
            // next phase 0.
            last[(size_t) j] = score[(size_t) (offset[(size_t) j] + (head[(size_t) j] + tau - 1) % tau)];
        }
        Index* back = &from[(size_t) t * (size_t) numTempi];
        for (int to = 0; to < numTempi; ++to)
        {
            double top = never;
            int arg = to;
            for (int f = bandFirst[(size_t) to]; f < bandEnd[(size_t) to]; ++f)
            {
                const double v = last[(size_t) f] + transition[(size_t) f * (size_t) numTempi + (size_t) to];
                if (v > top)
                {
                    top = v;
                    arg = f;
                }
            }
            // The tempo prior is added once per beat, on entering phase 0 of that period.
            best[(size_t) to] = top + (options.beatPrior.empty() ? 0.0 : (double) options.beatPrior[(size_t) to]);
            back[to] = (Index) (arg - bandFirst[(size_t) to]);
        }
        for (int j = 0; j < numTempi; ++j)
        {
            const int tau = period[(size_t) j];
            // Moving head back one slot turns every phase q into q + 1. The slot that held phase
            // tau - 1 becomes the new phase 0 and takes the best incoming beat score. Example: tau
            // 4 with head 0 gives head 3.
            head[(size_t) j] = (head[(size_t) j] + tau - 1) % tau;
            score[(size_t) (offset[(size_t) j] + head[(size_t) j])] = best[(size_t) j];
        }
        addToBeatStates(observation(t));
        // Subtracting the maximum every 256 frames leaves the ranking unchanged. It keeps the
        // scores near 0 instead of drifting with the summed observations.
        if (t % 256 == 0)
        {
            const double top = *std::max_element(score.begin(), score.end());
            for (double& s : score)
                s -= top;
        }
    }

    // The best final state, then back through the phases.
    int j = 0, p = 0;
    double top = never;
    for (int k = 0; k < numTempi; ++k)
        for (int q = 0; q < period[(size_t) k]; ++q)
        {
            // q is the logical phase, so p starts as the phase of the final frame.
            const double s = score[(size_t) (offset[(size_t) k] + (head[(size_t) k] + q) % period[(size_t) k])];
            if (s > top)
            {
                top = s;
                j = k;
                p = q;
            }
        }
    for (int t = numFrames - 1; t >= 0; --t)
    {
        // Phase 0 is a beat, and its back pointer names the previous period, whose last phase is
        // the previous frame. Otherwise the phase counts down by one per frame within the same
        // period.
        if (p == 0)
        {
            path.beatFrames.push_back(t);
            path.beatPeriods.push_back(period[(size_t) j]);
            if (t > 0)
            {
                j = bandFirst[(size_t) j] + from[(size_t) t * (size_t) numTempi + (size_t) j];
                p = period[(size_t) j] - 1;
            }
        }
        else
            --p;
    }
    // The walk collected the beats from the end backwards.
    std::reverse(path.beatFrames.begin(), path.beatFrames.end());
    std::reverse(path.beatPeriods.begin(), path.beatPeriods.end());
    // Any frame of a beat's states fits the path equally: the beat goes to the strongest.
    for (size_t b = 0; b < path.beatFrames.size(); ++b)
    {
        const int start = path.beatFrames[b];
        // Uses the same count of beat states that earned the observation. The window stops at the
        // last frame, and ties keep the earliest frame.
        const int width = options.beatStates > 0 ? options.beatStates
                                                 : (path.beatPeriods[b] + kObservationLambda - 1) / kObservationLambda;
        int strongest = start;
        for (int t = start + 1; t < std::min(start + width, numFrames); ++t)
            if (activation[t] > activation[strongest])
                strongest = t;
        path.beatFrames[b] = strongest;
    }
    return path;
}
