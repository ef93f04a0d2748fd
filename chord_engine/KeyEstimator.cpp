/*
 * Estimates a song's global key and its local key segments from per-frame treble and bass chroma.
 * estimate folds frames into fixed time steps and one whole-song distribution. That distribution
 * is correlated with the 24 rotated profiles for the global key, whose softmax share is its
 * confidence. Each step is scored against every key's log profile, a Viterbi pass with a flat
 * change cost picks one key per step, and runs shorter than the minimum merge into neighbours
 * before becoming segments. correlateWithKeys exposes the correlation step alone.
 */
#include "chord_engine/KeyEstimator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Keys are indexed 0..11 for major tonics and 12..23 for minor tonics, C first.
constexpr int kNumKeys = 24;
using Distribution = std::array<double, 12>;

// Index 0 is the tonic. Krumhansl and Kessler 1982 (probe-tone ratings); Temperley 1999,
// "What's key for key? The Krumhansl-Schmuckler key-finding algorithm reconsidered".
constexpr double kKrumhanslMajor[12] = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr double kKrumhanslMinor[12] = { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
constexpr double kTemperleyMajor[12] = { 5.0, 2.0, 3.5, 2.0, 4.5, 4.0, 2.0, 4.5, 2.0, 3.5, 1.5, 4.0 };
constexpr double kTemperleyMinor[12] = { 5.0, 2.0, 3.5, 4.5, 2.0, 4.0, 2.0, 4.5, 3.5, 2.0, 1.5, 4.0 };

// Pearson correlation with x rotated so that pitch class tonic meets profile[0]: for tonic 7,
// profile[1] meets x[8] and profile[11] meets x[6]. The means need no rotation. A flat x or
// profile gives 0 instead of dividing by zero.
double correlation(const Distribution& x, const double* profile, int tonic)
{
    double meanX = 0.0, meanP = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        meanX += x[(size_t) i];
        meanP += profile[i];
    }
    meanX /= 12.0;
    meanP /= 12.0;
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        const double dx = x[(size_t) ((tonic + i) % 12)] - meanX;
        const double dp = profile[i] - meanP;
        sxy += dx * dp;
        sxx += dx * dx;
        syy += dp * dp;
    }
    return sxx > 0.0 && syy > 0.0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

std::array<double, kNumKeys> correlations(const Distribution& x, KeyEstimator::Profile profile)
{
    const bool temperley = profile == KeyEstimator::Profile::temperley;
    std::array<double, kNumKeys> out {};
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        out[(size_t) tonic] = correlation(x, temperley ? kTemperleyMajor : kKrumhanslMajor, tonic);
        out[(size_t) (12 + tonic)] = correlation(x, temperley ? kTemperleyMinor : kKrumhanslMinor, tonic);
    }
    return out;
}

// Written as a negation so a NaN sum also counts as empty, as does any sum up to 1e-9.
bool isEmpty(const Distribution& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v;
    return ! (sum > 1e-9);
}

// The share of key k among all keys when the correlations are read as log-likelihoods.
std::array<double, kNumKeys> shares(const std::array<double, kNumKeys>& r, double sharpness)
{
    // Subtracting the best correlation keeps every exponent at or below 0, so nothing overflows
    // and sum is at least 1. With sharpness 40, a key 0.1 below the best weighs exp(-4), about
    // 0.018 of it.
    const double best = *std::max_element(r.begin(), r.end());
    std::array<double, kNumKeys> out {};
    double sum = 0.0;
    for (size_t k = 0; k < out.size(); ++k)
        sum += out[k] = std::exp(sharpness * (r[k] - best));
    for (auto& v : out)
        v /= sum;
    return out;
}

// log of each key's profile scaled to sum 1, per key (major tonics first, then minor).
std::array<Distribution, kNumKeys> logProfilesOf(KeyEstimator::Profile profile)
{
    const bool temperley = profile == KeyEstimator::Profile::temperley;
    std::array<Distribution, kNumKeys> out {};
    for (int minor = 0; minor < 2; ++minor)
    {
        const double* p =
            temperley ? (minor ? kTemperleyMinor : kTemperleyMajor) : (minor ? kKrumhanslMinor : kKrumhanslMajor);
        double sum = 0.0;
        for (int i = 0; i < 12; ++i)
            sum += p[i];
        // Rows are indexed by pitch class: key k's entry for class (tonic + i) % 12 is the log of
        // profile[i] over the profile's sum.
        for (int tonic = 0; tonic < 12; ++tonic)
            for (int i = 0; i < 12; ++i)
                out[(size_t) (minor * 12 + tonic)][(size_t) ((tonic + i) % 12)] = std::log(p[i] / sum);
    }
    return out;
}

KeyEstimator::Key keyOf(int index, double confidence)
{
    KeyEstimator::Key key;
    // Index 14 becomes tonic 2, minor.
    key.tonic = index % 12;
    key.minor = index >= 12;
    key.confidence = (float) std::clamp(confidence, 0.0, 1.0);
    return key;
}
}

// Reads exactly 12 values and writes 24, major tonics first.
void KeyEstimator::correlateWithKeys(const float* distribution, Profile profile, float* out24)
{
    Distribution x {};
    for (size_t i = 0; i < 12; ++i)
        x[i] = distribution[i];
    const auto r = correlations(x, profile);
    for (size_t k = 0; k < r.size(); ++k)
        out24[k] = (float) r[k];
}

KeyEstimator::Estimate KeyEstimator::estimate(const std::vector<float>& times, const std::vector<float>& stacked,
                                              double durationSeconds, const Settings& settings)
{
    Estimate result;
    // A trailing group of fewer than 24 stacked values is dropped, as are frames beyond either
    // input.
    const size_t numFrames = std::min(times.size(), stacked.size() / 24);
    if (numFrames == 0)
        return result;

    // Steps of stepSeconds; each step sums the frames whose time falls in it.
    const double step = std::max(0.05, settings.stepSeconds);
    const double end = std::max(durationSeconds, (double) times[numFrames - 1]);
    // End 95.3 s with 1 s steps gives 96 steps; steps are at least 0.05 s, and there is always at
    // least one.
    const size_t numSteps = std::max<size_t>(1, (size_t) std::ceil(end / step));
    std::vector<Distribution> steps(numSteps, Distribution {});
    Distribution whole {};
    for (size_t f = 0; f < numFrames; ++f)
    {
        // Negative times go to step 0 and times past the last step into the last one.
        const double t = std::max(0.0, (double) times[f]);
        const size_t s = std::min(numSteps - 1, (size_t) (t / step));
        const float* frame = stacked.data() + f * 24;
        for (size_t i = 0; i < 12; ++i)
        {
            const double v = (double) frame[i] + settings.bassWeight * (double) frame[12 + i];
            // Only finite positive values count, so NaN, infinite or negative chroma add nothing.
            if (std::isfinite(v) && v > 0.0)
            {
                steps[s][i] += v;
                whole[i] += v;
            }
        }
    }
    if (isEmpty(whole))
        return result;

    const auto globalR = correlations(whole, settings.profile);
    const auto globalShares = shares(globalR, settings.sharpness);
    // max_element takes the first of equal correlations, so ties go to the lower index.
    const size_t globalIndex = (size_t) (std::max_element(globalR.begin(), globalR.end()) - globalR.begin());
    result.global = keyOf((int) globalIndex, globalShares[globalIndex]);

    // Each step's pitch distribution scored by the log of every key's profile read as a
    // distribution (Temperley 2007, "Music and probability", ch. 4): summed over steps this
    // is the log-likelihood of the stretch in that key, so the decoding below weighs
    // evidence the way the global estimate does, step by step.
    const auto logProfiles = logProfilesOf(settings.profile);
    std::vector<std::array<double, kNumKeys>> logEmission(numSteps);
    for (size_t s = 0; s < numSteps; ++s)
    {
        double mass = 0.0;
        for (double v : steps[s])
            mass += v;
        for (size_t k = 0; k < (size_t) kNumKeys; ++k)
        {
            // e is the negative cross-entropy of the step's normalised distribution against key
            // k's profile.
            double e = 0.0;
            // A silent step gives every key 0, so it favours no key.
            if (mass > 1e-9)
                for (size_t i = 0; i < 12; ++i)
                    e += steps[s][i] / mass * logProfiles[k][i];
            logEmission[s][k] = settings.evidenceScale * e;
        }
    }

    // Viterbi in the log domain: staying costs nothing, any change changeCost; the song
    // starts in its global key unless the first steps say otherwise strongly.
    std::vector<std::array<int, kNumKeys>> back(numSteps);
    std::array<double, kNumKeys> score {};
    // Starting in any key but the global one costs one changeCost.
    for (size_t k = 0; k < (size_t) kNumKeys; ++k)
        score[k] = logEmission[0][k] - (k == globalIndex ? 0.0 : (double) settings.changeCost);
    for (size_t s = 1; s < numSteps; ++s)
    {
        // Since every change costs the same, the best way into key k from another key is from the
        // overall best previous key; if that is k itself, only staying is considered.
        const size_t bestPrevious = (size_t) (std::max_element(score.begin(), score.end()) - score.begin());
        std::array<double, kNumKeys> next {};
        for (size_t k = 0; k < (size_t) kNumKeys; ++k)
        {
            const double stay = score[k];
            const double change = score[bestPrevious] - (double) settings.changeCost;
            // Ties keep the key, so a change needs a strictly better score.
            const bool changes = bestPrevious != k && change > stay;
            next[k] = (changes ? change : stay) + logEmission[s][k];
            back[s][k] = (int) (changes ? bestPrevious : k);
        }
        // Shifting by the step's best score keeps values bounded over long songs without changing
        // any comparison.
        const double top = *std::max_element(next.begin(), next.end());
        for (auto& v : next)
            v -= top;
        score = next;
    }
    std::vector<int> path(numSteps);
    // Backtracks from the best final key, the first on ties.
    path[numSteps - 1] = (int) (std::max_element(score.begin(), score.end()) - score.begin());
    for (size_t s = numSteps - 1; s > 0; --s)
        path[s - 1] = back[s][(size_t) path[s]];

    // Runs of one key; runs shorter than the minimum join the longer neighbour, shortest first.
    struct Run
    {
        size_t first, count;
        int key;
    };
    std::vector<Run> runs;
    for (size_t s = 0; s < numSteps; ++s)
    {
        if (runs.empty() || runs.back().key != path[s])
            runs.push_back({ s, 0, path[s] });
        ++runs.back().count;
    }
    // With a 12 s minimum and 1 s steps a run needs 12 steps; a minimum of 0 merges nothing.
    const size_t minimumSteps = (size_t) std::ceil(settings.minimumSegmentSeconds / step);
    while (runs.size() > 1)
    {
        // The first of equally short runs is handled first.
        size_t shortest = 0;
        for (size_t r = 1; r < runs.size(); ++r)
            if (runs[r].count < runs[shortest].count)
                shortest = r;
        if (runs[shortest].count >= minimumSteps)
            break;
        const bool hasLeft = shortest > 0, hasRight = shortest + 1 < runs.size();
        // Joins the only neighbour at an end, otherwise the longer one, the left on ties: runs A
        // 20, B 3, A 15 make B join the left A, and the two A runs then merge into A 38.
        const size_t into = ! hasRight                                             ? shortest - 1
                            : ! hasLeft                                            ? shortest + 1
                            : runs[shortest - 1].count >= runs[shortest + 1].count ? shortest - 1
                                                                                   : shortest + 1;
        if (into < shortest)
        {
            runs[into].count += runs[shortest].count;
        }
        else
        {
            // A run merged from the right takes over the removed run's starting step.
            runs[into].first = runs[shortest].first;
            runs[into].count += runs[shortest].count;
        }
        // The absorbed steps take the neighbour's key; merging stops at one run or when the
        // shortest run is long enough.
        runs.erase(runs.begin() + (std::ptrdiff_t) shortest);
        // Neighbours that now share a key become one run.
        for (size_t r = 1; r < runs.size();)
        {
            if (runs[r].key == runs[r - 1].key)
            {
                runs[r - 1].count += runs[r].count;
                runs.erase(runs.begin() + (std::ptrdiff_t) r);
            }
            else
            {
                ++r;
            }
        }
    }
    // A song that stays in one key reports the global key for it.
    if (runs.size() == 1)
        runs[0].key = (int) globalIndex;

    // A run's confidence is its key's softmax share among the correlations of the run's summed
    // steps, 0 for a silent run; a lone run uses the global share.
    for (size_t r = 0; r < runs.size(); ++r)
    {
        Distribution stretch {};
        for (size_t st = runs[r].first; st < runs[r].first + runs[r].count; ++st)
            for (size_t i = 0; i < 12; ++i)
                stretch[i] += steps[st][i];
        const double confidence = isEmpty(stretch) ? 0.0
                                                   : shares(correlations(stretch, settings.profile),
                                                            settings.sharpness)[(size_t) runs[r].key];
        Segment segment;
        // Segments tile the time line: the first starts at 0, each ends where the next starts, the
        // last at end. Runs at steps 0 and 40 with 1 s steps and end 95.3 give 0-40 s and 40-95.3
        // s.
        segment.startSeconds = r == 0 ? 0.0 : (double) runs[r].first * step;
        segment.endSeconds = r + 1 < runs.size() ? (double) runs[r + 1].first * step : end;
        segment.key = keyOf(runs[r].key, runs.size() == 1 ? globalShares[globalIndex] : confidence);
        result.segments.push_back(segment);
    }
    return result;
}
