/*
 * Estimates beats per bar and the first downbeat from beat frames that are already known. For each
 * beat it measures how far the mean chroma of the span before the beat differs from that of the
 * span after it (one minus the cosine of the centred vectors), and the strongest bass flux near
 * the beat. It standardises both over all beats and adds them, with the bass at half weight.
 * Contrast scores every phase of 2, 3 and 4 beats a bar, the largest contrast wins, and
 * DividesInThree settles between 2 and 4 when their phases agree.
 */
#include "beat_engine/CBeatMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this Estimate answers beatsPerBar 0; it also keeps n - 2 at 6 or more for the mean of the
// inner changes.
constexpr int kMinBeats = 8;
constexpr float kBassWeight = 0.5f;
// Frames around a beat in which its bass onset is looked for (30 ms at 100 frames a second).
constexpr int kReach = 3;
// A bar of four whose best phase agrees with the best pair of beats keeps four beats unless
// its contrast is below this share of the pair's.
constexpr float kFourOverTwo = 0.5f;

// Largest value in [centre - reach, centre + reach], clipped to the vector; it starts at 0, so the
// answer is 0 when the window misses the vector or all values are negative.
float peakNear(const std::vector<float>& values, int centre, int reach)
{
    float top = 0.0f;
    for (int t = std::max(0, centre - reach); t <= std::min((int) values.size() - 1, centre + reach); ++t)
        top = std::max(top, values[(size_t) t]);
    return top;
}

// Turns each value into its z-score with the population spread; a flat feature (spread at most
// 1e-9) becomes all zeros and adds nothing.
void standardise(std::vector<float>& values)
{
    if (values.empty())
        return;
    double mean = 0.0, square = 0.0;
    for (float v : values)
        mean += v;
    mean /= (double) values.size();
    for (float v : values)
        square += (v - mean) * (v - mean);
    const double spread = std::sqrt(square / (double) values.size());
    for (float& v : values)
        v = spread > 1e-9 ? (float) ((v - mean) / spread) : 0.0f;
}

// Mean chroma of frames [from, to), centred and scaled to unit length.
std::vector<float> meanChroma(const std::vector<float>& chroma, int framesPerChroma, int from, int to)
{
    std::vector<float> mean(12, 0.0f);
    // Frame f lies in chroma vector f / framesPerChroma. For example, 4 frames a vector with
    // frames [10, 18) read vectors 2..4. The sum is not divided by its count, because centring and
    // scaling to unit length make the count irrelevant.
    const int numVectors = (int) chroma.size() / 12;
    const int first = std::max(0, from / framesPerChroma);
    // last is at least first, so a span shorter than one vector still reads one vector; with no
    // chroma at all the loop is skipped and the result is all zeros.
    const int last = std::min(numVectors - 1, std::max(first, (to - 1) / framesPerChroma));
    for (int v = first; v <= last; ++v)
        for (int c = 0; c < 12; ++c)
            mean[(size_t) c] += chroma[(size_t) v * 12 + (size_t) c];
    float average = 0.0f;
    for (float m : mean)
        average += m / 12.0f;
    float length = 0.0f;
    for (float& m : mean)
    {
        m -= average;
        length += m * m;
    }
    length = std::sqrt(length);
    for (float& m : mean)
        m = length > 1e-9f ? m / length : 0.0f;
    return mean;
}
}

// Beat i counts for phase i % beatsPerBar. For example, 8 beats with 4 a bar at phase 1 put beats
// 1 and 5 on and six beats off.
float CBeatMeter::Contrast(const std::vector<float>& evidence, int beatsPerBar, int phase)
{
    double on = 0.0, off = 0.0;
    int numOn = 0, numOff = 0;
    for (size_t i = 0; i < evidence.size(); ++i)
        if ((int) (i % (size_t) beatsPerBar) == phase)
            on += evidence[i], ++numOn;
        else
            off += evidence[i], ++numOff;
    if (numOn == 0 || numOff == 0)
        return 0.0f;
    return (float) (on / numOn - off / numOff);
}

// For each pair of neighbouring beats it adds the flux peak within one frame of the midpoint and
// of both third points; beats at 100 and 130 probe frames 115, 110 and 120.
bool CBeatMeter::DividesInThree(const std::vector<int>& beatFrames, const std::vector<float>& flux)
{
    double half = 0.0, first = 0.0, second = 0.0;
    for (size_t i = 0; i + 1 < beatFrames.size(); ++i)
    {
        const float from = (float) beatFrames[i], span = (float) (beatFrames[i + 1] - beatFrames[i]);
        half += peakNear(flux, (int) std::lround(from + span / 2.0f), 1);
        first += peakNear(flux, (int) std::lround(from + span / 3.0f), 1);
        second += peakNear(flux, (int) std::lround(from + 2.0f * span / 3.0f), 1);
    }
    // Both thirds clearly stronger than the half: swing alone fills only the second.
    return std::min(first, second) > 2.0 * half;
}

CBeatMeter::Meter CBeatMeter::Estimate(const std::vector<int>& beatFrames, const std::vector<float>& flux,
                                       const std::vector<float>& bassFlux, const std::vector<float>& chroma,
                                       int framesPerChroma)
{
    Meter meter;
    const int n = (int) beatFrames.size();
    if (n < kMinBeats || framesPerChroma < 1)
        return meter;
    std::vector<float> change((size_t) n, 0.0f), bass((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        bass[(size_t) i] = peakNear(bassFlux, beatFrames[(size_t) i], kReach);
        // The first and last beat have a span on one side only, so no change is computed for them
        // here.
        if (i == 0 || i + 1 >= n)
            continue;
        const auto before = meanChroma(chroma, framesPerChroma, beatFrames[(size_t) i - 1], beatFrames[(size_t) i]);
        const auto after = meanChroma(chroma, framesPerChroma, beatFrames[(size_t) i], beatFrames[(size_t) i + 1]);
        float dot = 0.0f;
        for (int c = 0; c < 12; ++c)
            dot += before[(size_t) c] * after[(size_t) c];
        // Both vectors have unit length, so the dot product is a cosine, and change lies between 0
        // and 2.
        change[(size_t) i] = 1.0f - dot;
    }
    // The ends have no beat on one side: the mean.
    double inner = 0.0;
    for (int i = 1; i + 1 < n; ++i)
        inner += change[(size_t) i];
    change[0] = change[(size_t) n - 1] = (float) (inner / (n - 2));
    // Standardising puts both features on one scale, so kBassWeight alone sets their balance.
    standardise(change);
    standardise(bass);
    std::vector<float> evidence((size_t) n);
    for (int i = 0; i < n; ++i)
        evidence[(size_t) i] = change[(size_t) i] + kBassWeight * bass[(size_t) i];

    // Indexed directly by beats per bar; entries 0 and 1 stay unused.
    float contrast[5] = {}; // by beats per bar
    int phase[5] = {};
    for (int perBar = 2; perBar <= 4; ++perBar)
        for (int p = 0; p < perBar; ++p)
        {
            const float c = Contrast(evidence, perBar, p);
            // p == 0 seeds the best value, so a negative contrast can still win; on a tie the
            // earlier phase stays.
            if (p == 0 || c > contrast[perBar])
            {
                contrast[perBar] = c;
                phase[perBar] = p;
            }
        }
    // Strict comparison: on a tie the smaller count stays.
    int best = 2;
    for (int perBar = 3; perBar <= 4; ++perBar)
        if (contrast[perBar] > contrast[best])
            best = perBar;
    const bool threes = DividesInThree(beatFrames, flux);
    // phase[4] % 2 == phase[2] means the bar of four starts on the pair's downbeat. For example,
    // contrasts 0.8 (two) and 0.5 (four) with phases 0 and 2 give 4, since 0.5 >= 0.4.
    if (best == 2 && ! threes && phase[4] % 2 == phase[2] && contrast[4] >= kFourOverTwo * contrast[2])
        best = 4;
    else if (best == 4 && threes && phase[4] % 2 == phase[2])
        best = 2;
    meter.beatsPerBar = best;
    // Lies in 0..best-1.
    meter.firstDownbeat = phase[best];
    return meter;
}
