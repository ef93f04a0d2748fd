#include "beat_engine/CkaDENZ5.h"

#include "beat_engine/CBeatMeter.h"
#include "beat_engine/COnsetFlux.h"
#include "beat_engine/CTempoPhaseViterbi.h"
#include "beat_engine/CTempoSalience.h"
#include "beat_engine/kaDENZErrors.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFps = (float) COnsetFlux::kFramesPerSecond;
// With a tempo given, the beat may move this far from it either way: a drift, a ritardando
// and a change by 15 % fit; the tempo's double, half and 2/3 do not.
constexpr float kTempoReach = 1.35f;
// Shortest audio with beats to find: two beats at the slowest tempo.
constexpr float kMinSeconds = 3.0f;
constexpr float kActivationPercentile = 0.99f;
// Tempo preference on each beat of the decoding: the tempi listeners tap (the main tempo
// estimate's own preference, thrice), and nearness to the main tempo in octaves.
constexpr float kListenerPreferenceWeight = 3.0f;
constexpr float kMainTempoWeight = 1.5f;
constexpr float kStillShare = 1.0e-3f;
// Beats are decoded from the first to the last frame whose activation reaches this: the
// silence or the fading tail around a song has no beats.
constexpr float kActiveThreshold = 0.2f;
// Fewer onsets than this (a held tone, pads swelling into each other) give no beats.
constexpr int kMinOnsets = 8;
constexpr float kOnsetThreshold = 0.5f;
// An end beat weaker than this share of the median beat's onset is not tapped.
constexpr float kEdgeBeatShare = 0.1f;
constexpr int kEdgeBeatReach = 3;
constexpr size_t kSilentBar = 4;

// Peaks of the activation reaching kOnsetThreshold, at least 50 ms apart.
int countOnsets(const std::vector<float>& activation)
{
    int count = 0, last = -1000;
    for (size_t t = 1; t + 1 < activation.size(); ++t)
        if (activation[t] >= kOnsetThreshold && activation[t] >= activation[t - 1] && activation[t] > activation[t + 1]
            && (int) t - last >= 5)
        {
            ++count;
            last = (int) t;
        }
    return count;
}
}

int CkaDENZ5::CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels)
{
    return kaDENZ::createForStream(out, sampleRate, numChannels, [&] {
        auto* engine = new CkaDENZ5(sampleRate, numChannels);
        try
        {
            engine->m_pFlux = std::make_unique<COnsetFlux>(sampleRate, numChannels);
        }
        catch (...)
        {
            delete engine;
            throw;
        }
        return engine;
    });
}

CkaDENZ5::CkaDENZ5(int sampleRate, int numChannels) : m_iSampleRate(sampleRate), m_iNumChannels(numChannels) {}

CkaDENZ5::~CkaDENZ5() = default;

int CkaDENZ5::Reset()
{
    m_pFlux->Reset();
    m_bFinished = m_bProcessed = false;
    m_fInitialTempo = m_fOverallTempo = 0.0f;
    m_iBeatsPerBar = m_iFirstDownbeat = 0;
    m_aMarks.clear();
    m_afActivation.clear();
    return kaDENZ::kNoError;
}

int CkaDENZ5::PreAnalysis(const float* const* channels, int numFrames)
{
    if (m_bFinished)
        return kaDENZ::kNotReadyError;
    if (numFrames < 0 || (numFrames > 0 && channels == nullptr))
        return kaDENZ::kInvalidParamError;
    for (int ch = 0; ch < m_iNumChannels && numFrames > 0; ++ch)
        if (channels[ch] == nullptr)
            return kaDENZ::kInvalidParamError;
    m_pFlux->Process(channels, numFrames);
    return kaDENZ::kNoError;
}

int CkaDENZ5::FinishPreAnalysis(bool useDownbeatTempo)
{
    (void) useDownbeatTempo;
    if (m_bFinished)
        return kaDENZ::kNoError;
    m_pFlux->Finish();
    const std::vector<float>& flux = m_pFlux->Flux();
    if ((float) flux.size() < kMinSeconds * kFps || *std::max_element(flux.begin(), flux.end()) <= 0.0f)
        return kaDENZ::kNoError; // nothing to track: stays unfinished, as with too few onsets
    std::vector<float> rises = CTempoSalience::Rises(flux.data(), (int) flux.size(), kFps);
    m_fInitialTempo = CTempoSalience::EstimateFromRises(rises, kFps);
    m_afActivation = Activation(std::move(rises));
    if (countOnsets(m_afActivation) < kMinOnsets)
    {
        m_afActivation.clear();
        m_fInitialTempo = 0.0f;
        return kaDENZ::kNoError;
    }
    m_bFinished = true;
    return kaDENZ::kNoError;
}

bool CkaDENZ5::IsBPMEstimateReady() const
{
    return m_bFinished && m_fInitialTempo > 0.0f;
}

float CkaDENZ5::CalculateInitialBPMEstimate()
{
    return foldInitialTempo(m_fInitialTempo);
}

int CkaDENZ5::GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                                   float* trackerState, int* downbeatPos, int* barPeriod) const
{
    (void) numOnsets, (void) numGrid, (void) trackerState, (void) downbeatPos, (void) barPeriod;
    onsets = nullptr;
    grid = nullptr;
    return kaDENZ::kInvalidParamError;
}

int CkaDENZ5::SetPreAnalysisResult(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                                   float trackerState, int downbeatPos, int barPeriod)
{
    (void) onsets, (void) numOnsets, (void) grid, (void) numGrid, (void) trackerState, (void) downbeatPos,
        (void) barPeriod;
    return kaDENZ::kInvalidParamError;
}

float CkaDENZ5::GetInitialBPMEstimate() const
{
    return m_fInitialTempo;
}

int CkaDENZ5::SetInitialBPMEstimate(float bpm)
{
    if (! std::isfinite(bpm) || bpm < 0.0f)
        return kaDENZ::kInvalidParamError;
    m_fInitialTempo = bpm;
    return kaDENZ::kNoError;
}

std::vector<float> CkaDENZ5::Activation(std::vector<float> rises)
{
    if (rises.empty())
        return rises;
    std::vector<float> sorted = rises;
    const size_t at = std::min(sorted.size() - 1, (size_t) (kActivationPercentile * (float) sorted.size()));
    std::nth_element(sorted.begin(), sorted.begin() + (long) at, sorted.end());
    // A song that is mostly still (a held tone) must not have its tiny rises scaled up to onsets.
    const float scale = std::max(sorted[at], kStillShare * *std::max_element(rises.begin(), rises.end()));
    // Linear, so that a weak onset between the beats (a hi-hat) stays weaker than the accents
    // on them (the decoding rewards a beat on any onset above 1/16 and clamps at 1), and the
    // ends are trimmed by onset strength.
    for (float& r : rises)
        r = scale > 0.0f ? r / scale : 0.0f;
    return rises;
}

void CkaDENZ5::TrimSilentEnds(std::vector<int>& beatFrames, const std::vector<float>& activation)
{
    if (beatFrames.size() <= 2 || activation.empty())
        return;
    std::vector<float> strength;
    strength.reserve(beatFrames.size());
    const int lastFrame = (int) activation.size() - 1;
    for (int frame : beatFrames)
    {
        float peak = 0.0f;
        for (int t = std::max(0, frame - kEdgeBeatReach); t <= std::min(lastFrame, frame + kEdgeBeatReach); ++t)
            peak = std::max(peak, activation[(size_t) t]);
        strength.push_back(peak);
    }
    std::vector<float> sorted = strength;
    std::nth_element(sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
    const float floor = kEdgeBeatShare * sorted[sorted.size() / 2];
    const auto weak = [&](size_t i) { return strength[i] < floor; };
    size_t first = 0, end = beatFrames.size();
    // Weak beats at an end go; so does a lone onset a bar of nothing away from the music (a
    // click where the file was cut, a cough), with the silence before it.
    for (bool again = true; again;)
    {
        while (end - first > 2 && weak(end - 1))
            --end;
        size_t gap = 0;
        while (end - first > 2 + gap && weak(end - 2 - gap))
            ++gap;
        again = gap >= kSilentBar && end - first > 3 + gap;
        if (again)
            end -= 1 + gap;
    }
    for (bool again = true; again;)
    {
        while (end - first > 2 && weak(first))
            ++first;
        size_t gap = 0;
        while (end - first > 2 + gap && weak(first + 1 + gap))
            ++gap;
        again = gap >= kSilentBar && end - first > 3 + gap;
        if (again)
            first += 1 + gap;
    }
    beatFrames.erase(beatFrames.begin() + (long) end, beatFrames.end());
    beatFrames.erase(beatFrames.begin(), beatFrames.begin() + (long) first);
}

int CkaDENZ5::Process(float tempoHint, int startPos, bool reseedAfterBackwardPass, bool adaptTempo)
{
    (void) startPos, (void) reseedAfterBackwardPass, (void) adaptTempo;
    if (! m_bFinished)
        return kaDENZ::kNoError;
    if (! std::isfinite(tempoHint) || tempoHint < 0.0f)
        return kaDENZ::kInvalidParamError;
    m_aMarks.clear();
    m_fOverallTempo = 0.0f;
    m_iBeatsPerBar = m_iFirstDownbeat = 0;

    const float tempo = tempoHint > 0.0f ? tempoHint : m_fInitialTempo;
    if (! (tempo > 0.0f))
        return kaDENZ::kNoError;
    const std::vector<float>& flux = m_pFlux->Flux();
    const std::vector<float>& activation = m_afActivation;
    const int fastest = (int) std::ceil(60.0f * kFps / CTempoSalience::kFastest);
    const int slowest = (int) std::floor(60.0f * kFps / CTempoSalience::kSlowest);
    CTempoPhaseViterbi::Options options;
    options.beatStates = 1;
    int shortest = fastest, longest = slowest;
    if (tempoHint > 0.0f)
    {
        // A tempo the user gives holds: the beat stays within reach of it.
        const float period = 60.0f * kFps / tempo;
        shortest = std::max(fastest, (int) std::floor(period / kTempoReach));
        longest = std::max(shortest, std::min(slowest, (int) std::ceil(period * kTempoReach)));
    }
    else
    {
        // Every tempo of the range, each beat preferring the tempi listeners tap and the
        // song's main tempo: the local tempo may leave the main one where the music does.
        for (int p = shortest; p <= longest; ++p)
        {
            const float bpm = 60.0f * kFps / (float) p;
            const float octaves = std::log2(bpm / tempo);
            options.beatPrior.push_back(kListenerPreferenceWeight * std::log(CTempoSalience::Preference(bpm))
                                        - 0.5f * kMainTempoWeight * octaves * octaves);
        }
    }
    int first = 0, last = (int) activation.size() - 1;
    while (first < last && activation[(size_t) first] < kActiveThreshold)
        ++first;
    while (last > first && activation[(size_t) last] < kActiveThreshold)
        --last;
    // The last beat may fall a little after the last loud frame: the decoding runs on past it
    // by a sixteenth of the slowest period, but not into the frames that see past the end of
    // the audio.
    last = std::min(
        m_pFlux->NumWholeFrames() - 1,
        last + (slowest + CTempoPhaseViterbi::kObservationLambda - 1) / CTempoPhaseViterbi::kObservationLambda);
    if (last <= first)
        return kaDENZ::kNoError;
    CTempoPhaseViterbi::Path path =
        CTempoPhaseViterbi::Decode(activation.data() + first, last - first + 1, shortest, longest, options);
    if (path.beatFrames.size() < 2)
        return kaDENZ::kNoError;
    for (int& frame : path.beatFrames)
        frame += first;
    TrimSilentEnds(path.beatFrames, activation);

    std::vector<double> seconds;
    for (int frame : path.beatFrames)
        seconds.push_back(m_pFlux->FrameCentre(frame) / m_iSampleRate + COnsetFlux::kOnsetDelaySeconds);
    const std::vector<float> tempi = LocalTempi(seconds);
    std::vector<float> sorted = tempi;
    std::nth_element(sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
    m_fOverallTempo = sorted[sorted.size() / 2];

    const CBeatMeter::Meter meter = CBeatMeter::Estimate(path.beatFrames, flux, m_pFlux->BassFlux(), m_pFlux->Chroma(),
                                                         COnsetFlux::kFramesPerChroma);
    m_iBeatsPerBar = meter.beatsPerBar;
    m_iFirstDownbeat = meter.firstDownbeat;

    // A beat, then a mark halfway to the next one; each with its local tempo.
    const size_t n = seconds.size();
    for (size_t i = 0; i < n; ++i)
    {
        const float confidence = std::min(1.0f, activation[(size_t) path.beatFrames[i]]);
        const auto position = (int32_t) std::llround(seconds[i] * m_iSampleRate);
        m_aMarks.push_back({ position, flux[(size_t) path.beatFrames[i]], tempi[i], confidence });
        if (i + 1 < n)
        {
            const auto half = (int32_t) std::llround(0.5 * (seconds[i] + seconds[i + 1]) * m_iSampleRate);
            m_aMarks.push_back({ half, 0.0f, tempi[i], confidence });
        }
    }
    m_bProcessed = true;
    return kaDENZ::kNoError;
}

int CkaDENZ5::GetNumBeatMarks(eTempoModes_t mode) const
{
    (void) mode;
    return (int) m_aMarks.size();
}

float CkaDENZ5::GetOverallTempo(eTempoModes_t mode) const
{
    (void) mode;
    return m_fOverallTempo;
}

int CkaDENZ5::GetTimeSignatureIdx(eTempoModes_t mode) const
{
    (void) mode;
    return m_aMarks.size() >= 2 ? 2 * m_iBeatsPerBar : 0;
}

int CkaDENZ5::GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const
{
    const int perBar = beatsPerBar == 0 ? GetTimeSignatureIdx(mode) : beatsPerBar;
    if (perBar <= 0 || m_aMarks.size() < 2)
        return 0;
    return (2 * m_iFirstDownbeat) % perBar;
}

int CkaDENZ5::GetBeatMark(stBeatInfo* out, int i, eTempoModes_t mode) const
{
    (void) mode;
    if (out == nullptr || i < 0 || i >= (int) m_aMarks.size())
        return kaDENZ::kInvalidParamError;
    out->iPosition = m_aMarks[(size_t) i].iPosition;
    out->fTempo = m_aMarks[(size_t) i].fTempo;
    out->fConfidence = m_aMarks[(size_t) i].fConfidence;
    return kaDENZ::kNoError;
}

int CkaDENZ5::GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const
{
    return fillResult(result, mode, m_iSampleRate);
}
