#include "beat_engine/CkaDENZ4.h"

#include "beat_engine/COnsetTracking.h"
#include "beat_engine/kaDENZErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
constexpr float kTempoRatios[] = { 0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f };
constexpr float kSlowestTempo = 40.0f;
constexpr float kFastestTempo = 240.0f;
constexpr float kCommonTempo = 120.0f;
// Spread of the tempo weight, natural log units (about 1.7 octaves); with the weight of
// onsets between the beats, chosen on the 60 songs of the development and training sets.
constexpr float kTempoSpread = 1.2f;
constexpr float kBetweenWeight = 0.6f;
constexpr int kCombTeeth = 4;
// The path's grid: this many slots per mark interval.
constexpr int kPathSlotsPerPeriod = 32;
// Cost of an interval of r periods: kPathTightness * log(r)^2, in units of the mean onset.
// Chosen on the 60 development and training songs, from a broad plateau (beat F 0.949 to
// 0.954 from 12 to 100).
constexpr float kPathTightness = 25.0f;

float onsetStrength(float compressed)
{
    // The onset tracker compresses its strengths as 1 - exp(-3 s / largest).
    return -std::log(1.0f - std::min(0.999f, std::max(0.0f, compressed))) / 3.0f;
}
}

int CkaDENZ4::CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, float windowSeconds,
                             COnsetTracking* onsetTracker)
{
    return createVariant(
        out, sampleRate, numChannels, windowSeconds, onsetTracker,
        [](int rate, int channels, float seconds) -> CkaDENZ3* { return new CkaDENZ4(rate, channels, seconds); });
}

CkaDENZ4::CkaDENZ4(int sampleRate, int numChannels, float windowSeconds)
    : CkaDENZ3(sampleRate, numChannels, windowSeconds, CDownbeat::kModeBarAligned)
{
}

int CkaDENZ4::FoldBeatsPerBar(float barSamples, float beatSamples)
{
    if (! (barSamples > 0.0f) || ! (beatSamples > 0.0f))
        return 0;
    int n = (int) std::lround(barSamples / beatSamples);
    if (n < 1)
        n = 1;
    // A strong periodicity of two bars is common: 6 and 8 are taken as two bars of 3 and 4.
    while (n > 8 || (n > 5 && n % 2 == 0))
        n = n % 3 == 0 && n % 2 != 0 ? n / 3 : (n + 1) / 2;
    while (n < 3)
        n *= 2;
    return n;
}

float CkaDENZ4::ChooseTempo(const stBeatInfoEntry* onsets, int numOnsets, int sampleRate, float base, int meter)
{
    if (onsets == nullptr || numOnsets < 4 || sampleRate <= 0)
        return base;
    // Autocorrelation of the onset strengths on a 5 ms grid, from the pairs of onsets; long
    // enough for four beats at the slowest tempo. The onset tracker compresses its strengths
    // as 1 - exp(-3 s / largest); undone here, so soft onsets weigh what they are.
    std::vector<float> strength((size_t) numOnsets);
    for (int i = 0; i < numOnsets; ++i)
        strength[(size_t) i] = onsetStrength(onsets[i].fEnergy);
    const float hop = (float) sampleRate / 200.0f;
    const int maxLag = (int) (kCombTeeth * 60.0f * 200.0f / kSlowestTempo) + 8;
    std::vector<float> correlation((size_t) maxLag + 1, 0.0f);
    for (int i = 0; i < numOnsets; ++i)
    {
        const float a = strength[(size_t) i];
        for (int j = i + 1; j < numOnsets; ++j)
        {
            const int lag = (int) std::lround((float) (onsets[j].iPosition - onsets[i].iPosition) / hop);
            if (lag > maxLag)
                break;
            if (lag > 0)
                correlation[(size_t) lag] += a * strength[(size_t) j];
        }
    }
    // The strongest value within 2 % (at least one slot) of a lag.
    auto near = [&](float lag) {
        const int centre = (int) std::lround(lag);
        const int reach = std::max(1, (int) std::lround(0.02f * lag));
        float best = 0.0f;
        for (int l = std::max(1, centre - reach); l <= std::min(maxLag, centre + reach); ++l)
            best = std::max(best, correlation[(size_t) l]);
        return best;
    };
    auto score = [&](float bpm) {
        const float period = 60.0f * 200.0f / bpm;
        float comb = 0.0f;
        // Onsets repeating halfway between the beats as strongly as on them say the beat
        // is that half.
        for (int k = 1; k <= kCombTeeth; ++k)
            comb += near((float) k * period) - kBetweenWeight * near(((float) k - 0.5f) * period);
        comb = std::max(0.0f, comb);
        const float distance = std::log(bpm / kCommonTempo) / kTempoSpread;
        return comb * std::exp(-0.5f * distance * distance);
    };

    float best = base;
    float bestScore = -1.0f;
    auto consider = [&](float bpm) {
        if (bpm < kSlowestTempo || bpm > kFastestTempo)
            return;
        const float s = score(bpm);
        if (s > bestScore)
        {
            bestScore = s;
            best = bpm;
        }
    };
    if (base > 0.0f)
    {
        for (float ratio : kTempoRatios)
            consider(base * ratio);
        // A bar counted as 5 or 7 beats (rare) may as well hold 2, 3, 4, 6 or 8.
        if (meter == 5 || meter == 7)
            for (int beats : { 2, 3, 4, 6, 8 })
                consider(base / (float) meter * (float) beats);
    }
    else
        for (float bpm = 50.0f; bpm <= 220.0f; bpm *= 1.01f)
            consider(bpm);
    return bestScore > 0.0f ? best : base;
}

float CkaDENZ4::startingTempo(bool useDownbeatTempo) const
{
    if (! useDownbeatTempo)
        return 0.0f;
    float base = 0.0f;
    if (m_BestResult.iBarPeriod > 0)
        base = (float) m_BestResult.iMeter * ((float) m_iSampleRate * 60.0f / (float) m_BestResult.iBarPeriod);
    stBeatInfoEntry* buffer = nullptr;
    m_Tracker.onsets().GetMarks().GetMarkBuffer(buffer);
    return ChooseTempo(buffer, m_Tracker.numOnsets(), m_iSampleRate, base, m_BestResult.iMeter);
}

std::vector<int> CkaDENZ4::BestMarkPath(const stBeatInfoEntry* onsets, int numOnsets, float period, int first, int last)
{
    std::vector<int> path;
    if (! (period >= (float) kPathSlotsPerPeriod) || last <= first || ! std::isfinite(period))
        return path;
    const double hop = (double) period / kPathSlotsPerPeriod;
    const size_t slots = (size_t) std::lround((double) (last - first) / hop) + 1;
    // Onset strength per slot (the strongest onset in it), in units of the mean onset.
    std::vector<float> gain(slots, 0.0f);
    std::vector<int> exact(slots, -1);
    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < (onsets != nullptr ? numOnsets : 0); ++i)
    {
        const int position = onsets[i].iPosition;
        if (position < first || position > last)
            continue;
        const size_t slot = (size_t) std::lround((double) (position - first) / hop);
        const float strength = onsetStrength(onsets[i].fEnergy);
        sum += strength;
        ++counted;
        if (slot < slots && strength > gain[slot])
        {
            gain[slot] = strength;
            exact[slot] = position;
        }
    }
    const float mean = counted > 0 && sum > 0.0 ? (float) (sum / counted) : 1.0f;
    for (float& g : gain)
        g /= mean;

    // Transition costs for intervals of half to twice the period.
    const int shortest = kPathSlotsPerPeriod / 2, longest = 2 * kPathSlotsPerPeriod;
    std::vector<float> cost((size_t) longest + 1, 0.0f);
    for (int d = shortest; d <= longest; ++d)
    {
        const float r = std::log((float) d / (float) kPathSlotsPerPeriod);
        cost[(size_t) d] = kPathTightness * r * r;
    }
    std::vector<float> score(slots, 0.0f);
    std::vector<int> from(slots, -1);
    for (size_t s = 0; s < slots; ++s)
    {
        float best = 0.0f;
        int bestFrom = -1;
        for (int d = shortest; d <= longest && (size_t) d <= s; ++d)
        {
            const float candidate = score[s - (size_t) d] - cost[(size_t) d];
            if (bestFrom < 0 || candidate > best)
            {
                best = candidate;
                bestFrom = (int) (s - (size_t) d);
            }
        }
        // A path may also start here, when nothing before it is worth following.
        if (bestFrom >= 0 && best > 0.0f)
        {
            score[s] = gain[s] + best;
            from[s] = bestFrom;
        }
        else
            score[s] = gain[s];
    }
    // The path ends at the best slot of the last period.
    size_t end = slots - 1;
    for (size_t s = slots > (size_t) kPathSlotsPerPeriod ? slots - kPathSlotsPerPeriod : 0; s < slots; ++s)
        if (score[s] > score[end])
            end = s;
    for (int s = (int) end; s >= 0; s = from[(size_t) s])
        path.push_back(exact[(size_t) s] >= 0 ? exact[(size_t) s] : first + (int) std::lround((double) s * hop));
    std::reverse(path.begin(), path.end());
    return path;
}

void CkaDENZ4::retimeMarks()
{
    CBeatMarks& marks = beatList(kTempoModeVariable);
    const int count = marks.GetNumOfMarks();
    if (count < 3)
        return;
    stBeatInfoEntry* buffer = nullptr;
    marks.GetMarkBuffer(buffer);
    std::vector<int> spacing;
    for (int i = 1; i < count; ++i)
        spacing.push_back(buffer[i].iPosition - buffer[i - 1].iPosition);
    std::nth_element(spacing.begin(), spacing.begin() + (long) spacing.size() / 2, spacing.end());
    const float period = (float) spacing[spacing.size() / 2];

    stBeatInfoEntry* onsets = nullptr;
    m_Tracker.onsets().GetMarks().GetMarkBuffer(onsets);
    const int numOnsets = m_Tracker.numOnsets();
    const std::vector<int> path =
        BestMarkPath(onsets, numOnsets, period, buffer[0].iPosition, buffer[count - 1].iPosition);
    if (path.size() < 3)
        return;
    // Each new mark keeps the tempo and confidence of the nearest old one; its energy is
    // that of the onset it sits on. Before the first onset and after the last, where the
    // path has nothing to go by, the tracker's own marks stay. The buffer is read until
    // the new marks replace it.
    std::vector<stBeatInfoEntry> moved;
    moved.reserve(path.size() + 8);
    const float margin = 0.5f * period;
    for (int i = 0; i < count && (float) buffer[i].iPosition < (float) path.front() - margin; ++i)
        moved.push_back(buffer[i]);
    int nearest = 0, onset = 0;
    for (int position : path)
    {
        while (nearest + 1 < count
               && std::abs(buffer[nearest + 1].iPosition - position) <= std::abs(buffer[nearest].iPosition - position))
            ++nearest;
        while (onset < numOnsets && onsets[onset].iPosition < position)
            ++onset;
        const bool onOnset = onset < numOnsets && onsets[onset].iPosition == position;
        moved.push_back(
            { position, onOnset ? onsets[onset].fEnergy : 0.0f, buffer[nearest].fTempo, buffer[nearest].fConfidence });
    }
    for (int i = 0; i < count; ++i)
        if ((float) buffer[i].iPosition > (float) path.back() + margin)
            moved.push_back(buffer[i]);
    marks.PutBuffers(moved.data(), (int) moved.size());
}

void CkaDENZ4::afterTracking()
{
    retimeMarks();
    for (eTempoModes_t mode : { kTempoModeVariable, kTempoModeStatic })
    {
        const int m = mode == kTempoModeStatic ? 1 : 0;
        m_aiBeatsPerBar[m] = 0;
        m_aiDownbeatMark[m] = 0;
        CBeatMarks& marks = beatList(mode);
        const int count = marks.GetNumOfMarks();
        const float tempo = GetOverallTempo(mode);
        if (count < 2 || ! (tempo > 0.0f))
            continue;
        stBeatInfoEntry* buffer = nullptr;
        marks.GetMarkBuffer(buffer);
        // The downbeat is moved onto the nearer beat.
        const int parity = GetBeatPhase(mode);
        int downbeat = nearestMarkToDownbeat(mode);
        if (downbeat % 2 != parity)
        {
            // The nearer beat of the two around the downbeat's mark.
            const int before = downbeat - 1, after = downbeat + 1;
            if (before < 0)
                downbeat = after < count ? after : parity;
            else if (after >= count)
                downbeat = before;
            else
                downbeat = std::llabs((long long) buffer[after].iPosition - m_iDownbeatReference)
                                   < std::llabs((long long) buffer[before].iPosition - m_iDownbeatReference)
                               ? after
                               : before;
        }
        m_aiDownbeatMark[m] = downbeat;
        const int bar = m_BestResult.iMainPeriod > 0 ? m_BestResult.iMainPeriod : m_BestResult.iBarPeriod;
        m_aiBeatsPerBar[m] = FoldBeatsPerBar((float) bar, (float) m_iSampleRate * 60.0f / tempo);
    }
}

int CkaDENZ4::GetTimeSignatureIdx(eTempoModes_t mode) const
{
    if (! m_bFinished || m_BestResult.iBarPeriod <= 0 || GetNumBeatMarks(mode) < 2)
        return 0;
    return 2 * m_aiBeatsPerBar[mode == kTempoModeStatic ? 1 : 0];
}

int CkaDENZ4::GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const
{
    if (! m_bFinished || m_BestResult.iBarPeriod <= 0 || GetNumBeatMarks(mode) < 2)
        return 0;
    const int perBar = beatsPerBar == 0 ? GetTimeSignatureIdx(mode) : beatsPerBar;
    if (perBar <= 0)
        return 0;
    return m_aiDownbeatMark[mode == kTempoModeStatic ? 1 : 0] % perBar;
}
