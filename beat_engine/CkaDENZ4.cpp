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

float CkaDENZ4::ChooseTempo(const stBeatInfoEntry* onsets, int numOnsets, int sampleRate, float base)
{
    if (onsets == nullptr || numOnsets < 4 || sampleRate <= 0)
        return base;
    // Autocorrelation of the onset strengths on a 5 ms grid, from the pairs of onsets; long
    // enough for four beats at the slowest tempo. The onset tracker compresses its strengths
    // as 1 - exp(-3 s / largest); undone here, so soft onsets weigh what they are.
    std::vector<float> strength((size_t) numOnsets);
    for (int i = 0; i < numOnsets; ++i)
        strength[(size_t) i] = -std::log(1.0f - std::min(0.999f, std::max(0.0f, onsets[i].fEnergy))) / 3.0f;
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
        for (float ratio : kTempoRatios)
            consider(base * ratio);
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
    return ChooseTempo(buffer, m_Tracker.numOnsets(), m_iSampleRate, base);
}

void CkaDENZ4::afterTracking()
{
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
