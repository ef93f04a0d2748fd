/*
 * Estimates one main tempo from an onset feature. Rises keeps only what rises above a one-second
 * local mean. Autocorrelation averages per-window normalised autocorrelations of that signal, Comb
 * scores one candidate period against the result, and Preference weighs it by closeness to 120
 * BPM. EstimateFromRises tries tempi from kSlowest to kFastest and keeps the best product; every
 * function is static and keeps no state.
 */
#include "beat_engine/CTempoSalience.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kWindowSeconds = 15.0f;
constexpr float kLocalMeanSeconds = 1.0f;
constexpr int kTeeth = 4;
// Onsets halfway between the beats count against the beat at a quarter of their weight.
constexpr float kBetweenWeight = 0.25f;
constexpr float kPreferredTempo = 120.0f;
constexpr float kPreferenceOctaves = 0.7f;
// Least comb score of a tempo: sustained pads score about 0.01, the least periodic of the
// corpus songs about 0.1.
constexpr float kMinPeriodicity = 0.05f;
}

std::vector<float> CTempoSalience::Autocorrelation(const float* feature, int numFrames, int window, int maxLag)
{
    // The result always has maxLag + 1 values, all 0 for unusable input.
    std::vector<float> sum((size_t) std::max(0, maxLag) + 1, 0.0f);
    if (feature == nullptr || numFrames <= 1 || window <= 1 || maxLag < 0)
        return sum;
    window = std::min(window, numFrames);
    // Windows overlap by half. Example: 3000 frames with a 1500-frame window start at 0, 750 and
    // 1500, and the last one reaches the end and stops the loop.
    const int hop = std::max(1, window / 2);
    std::vector<double> r((size_t) maxLag + 1);
    int numWindows = 0;
    for (int start = 0;; start += hop)
    {
        const int end = std::min(numFrames, start + window);
        const int length = end - start;
        std::fill(r.begin(), r.end(), 0.0);
        for (int lag = 0; lag <= maxLag && lag < length; ++lag)
        {
            double s = 0.0;
            for (int t = start; t + lag < end; ++t)
                s += (double) feature[t] * feature[t + lag];
            // Dividing by the number of products keeps long lags from shrinking only because fewer
            // frames overlap. Lags at or beyond the window's length stay 0.
            r[(size_t) lag] = s / (length - lag);
        }
        // A silent window adds nothing but is still counted in numWindows.
        if (r[0] > 0.0)
            for (int lag = 0; lag <= maxLag; ++lag)
                sum[(size_t) lag] += (float) (r[(size_t) lag] / r[0]);
        ++numWindows;
        if (end >= numFrames)
            break;
    }
    for (float& value : sum)
        value /= (float) numWindows;
    return sum;
}

float CTempoSalience::Comb(const std::vector<float>& correlation, float periodFrames)
{
    const int maxLag = (int) correlation.size() - 1;
    // The strongest value within 2 % (at least one lag) of a lag.
    auto near = [&](float lag) {
        const int centre = (int) std::lround(lag);
        // Example: lag 50 searches lags 49..51, and lag 200 searches 196..204. Lag 0 is skipped,
        // and a range lying wholly past maxLag gives 0.
        const int reach = std::max(1, (int) std::lround(0.02f * lag));
        float top = 0.0f;
        bool any = false;
        for (int l = std::max(1, centre - reach); l <= std::min(maxLag, centre + reach); ++l)
        {
            top = any ? std::max(top, correlation[(size_t) l]) : correlation[(size_t) l];
            any = true;
        }
        return top;
    };
    // Tooth k weighs 1/k: the nearest repetitions say most about the beat, the far ones are
    // shared with the bar.
    float comb = 0.0f;
    for (int k = 1; k <= kTeeth; ++k)
        comb += (near((float) k * periodFrames) - kBetweenWeight * near(((float) k - 0.5f) * periodFrames)) / (float) k;
    return comb;
}

float CTempoSalience::Preference(float bpm)
{
    // Example: 60 or 240 BPM lie one octave off, about 1.43 widths, which gives exp(-1.02) ≈ 0.36.
    const float octaves = std::log2(bpm / kPreferredTempo) / kPreferenceOctaves;
    return std::exp(-0.5f * octaves * octaves);
}

std::vector<float> CTempoSalience::Rises(const float* feature, int numFrames, float framesPerSecond)
{
    std::vector<float> rises((size_t) std::max(0, numFrames), 0.0f);
    if (feature == nullptr || numFrames <= 0 || ! (framesPerSecond > 0.0f))
        return rises;
    // At 100 frames a second half is 50, so the mean spans 101 frames, fewer at the ends. Prefix
    // sums give each mean in constant time.
    const int half = std::max(1, (int) (0.5f * kLocalMeanSeconds * framesPerSecond));
    std::vector<double> prefix((size_t) numFrames + 1, 0.0);
    for (int t = 0; t < numFrames; ++t)
        prefix[(size_t) t + 1] = prefix[(size_t) t] + feature[t];
    for (int t = 0; t < numFrames; ++t)
    {
        const int a = std::max(0, t - half), b = std::min(numFrames, t + half + 1);
        const float mean = (float) ((prefix[(size_t) b] - prefix[(size_t) a]) / (b - a));
        rises[(size_t) t] = std::max(0.0f, feature[t] - mean);
    }
    return rises;
}

float CTempoSalience::Estimate(const float* feature, int numFrames, float framesPerSecond)
{
    return EstimateFromRises(Rises(feature, numFrames, framesPerSecond), framesPerSecond);
}

float CTempoSalience::EstimateFromRises(const std::vector<float>& rises, float framesPerSecond)
{
    const int numFrames = (int) rises.size();
    if (! (framesPerSecond > 0.0f))
        return 0.0f;
    // Enough lags for the fourth tooth at the slowest tempo: at 100 frames a second, 600 plus 2.
    const int maxLag = (int) std::ceil(kTeeth * 60.0f * framesPerSecond / kSlowest) + 2;
    // Two beats at the slowest tempo at least.
    if (numFrames < (int) (2.0f * 60.0f * framesPerSecond / kSlowest))
        return 0.0f;
    const std::vector<float> correlation =
        Autocorrelation(rises.data(), numFrames, (int) (kWindowSeconds * framesPerSecond), maxLag);

    float best = 0.0f, bestScore = 0.0f, bestComb = 0.0f;
    // Candidates step by 0.5 %, about 342 of them between 40 and 220 BPM. The strict comparison
    // keeps the slowest of equal scores.
    for (float bpm = kSlowest; bpm <= kFastest; bpm *= 1.005f)
    {
        const float comb = Comb(correlation, 60.0f * framesPerSecond / bpm);
        // A negative comb, where half-beat lags outweigh the beat lags, scores 0. If no tempo
        // scores above 0, bestComb stays 0 and the result is 0.
        const float score = std::max(0.0f, comb) * Preference(bpm);
        if (score > bestScore)
        {
            bestScore = score;
            best = bpm;
            bestComb = comb;
        }
    }
    // Nothing repeats: no beat to follow.
    return bestComb >= kMinPeriodicity ? best : 0.0f;
}
