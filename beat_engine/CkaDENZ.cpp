/*
 * Runs the classic beat analysis in two passes. PreAnalysis feeds audio in parts to the onset
 * tracker and keeps a mono copy of up to 24 seconds, aligned to the first onset once one is known.
 * FinishPreAnalysis estimates a tempo from that copy with the loop estimator, frees the copy,
 * prepares the tracker and checks the tempo against the spacing of the marks in m_Beats. Process
 * then tracks beats into m_Beats for the getters; m_bFinished gates tracking and the pre-analysis
 * result, m_bProcessed gates the marks, and Reset starts over.
 */
#include "beat_engine/CkaDENZ.h"

#include "beat_engine/CBeatTrackIf.h"
#include "beat_engine/CDaLoopa.h"
#include "beat_engine/COnsetTracking.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr int kBeatListCapacity = 8192;
constexpr int kMinOnsetsToFinish = 4;
constexpr int kMinOnsetsToTrack = 7;
constexpr int kBufferSeconds = 24;
constexpr int kMaxPart = 32768;
// Beat tempi, BPM, that the spacing histogram counts.
constexpr float kHistogramSlowest = 50.0f;
constexpr float kHistogramFastest = 240.0f;
// An estimate at or below this is taken as half the tempo; one above kHalvedAbove, when
// compared with the histogram, as twice it.
constexpr float kDoubledAtOrBelow = 55.0f;
constexpr float kHalvedAbove = 150.0f;
}

int CkaDENZ::CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, COnsetTracking* onsetTracker)
{
    // A throw from create frees the partly built engine through the unique_ptr.
    return kaDENZ::createForStream(out, sampleRate, numChannels, [&] {
        std::unique_ptr<CkaDENZ> engine(new CkaDENZ(sampleRate, numChannels));
        engine->create(onsetTracker);
        return engine;
    });
}

CkaDENZ::CkaDENZ(int sampleRate, int numChannels)
    : m_iSampleRate(sampleRate), m_iNumChannels(numChannels), m_iBufferLength(kBufferSeconds * sampleRate)
{
    tezVecLibDispatcher(-1);
}

void CkaDENZ::create(COnsetTracking* onsetTracker)
{
    // The buffer holds the channel sum; m_apChannelParts holds one pointer per channel into the
    // current part.
    m_afAudio.allocate(m_iBufferLength);
    m_apChannelParts.allocate(m_iNumChannels);
    // A failure to allocate mark storage is reported as a failed allocation, so create has a
    // single way to fail.
    if (m_Beats.GenerateInitialBuffers(kBeatListCapacity) != kaDENZ::kNoError)
        throw std::bad_alloc();
    m_Tracker.create(m_iSampleRate, m_iNumChannels, &m_Beats, onsetTracker);
}

CkaDENZ::~CkaDENZ() = default;

int CkaDENZ::Reset()
{
    m_Tracker.reset();
    m_Beats.Reset();
    m_bFinished = m_bProcessed = m_bAligned = false;
    m_fInitialTempo = 0.0f;
    // The buffer is freed when an analysis finishes; a new one needs it again.
    try
    {
        // FinishPreAnalysis frees the buffer, so its size tells whether it must be allocated
        // again.
        if (m_afAudio.size() != m_iBufferLength)
            m_afAudio.allocate(m_iBufferLength);
        else
            m_afAudio.clear();
    }
    catch (const std::bad_alloc&)
    {
        return kaDENZ::kMemError;
    }
    m_iFill = 0;
    m_iDropped = 0;
    return kaDENZ::kNoError;
}

void CkaDENZ::preAnalysePart(const float* const* channels, int offset, int numFrames)
{
    // These pointers into this part of every channel serve both the mono copy and the onset
    // tracker.
    for (int c = 0; c < m_iNumChannels; ++c)
        m_apChannelParts[c] = channels[c] + offset;
    float* audio = m_afAudio.data();
    if (audio != nullptr)
    {
        // Once the first onset is known, the buffer starts there and only fills up.
        if (! m_bAligned && m_Tracker.numOnsets() > 0)
        {
            // m_iDropped is the stream sample at which the buffer starts, so the first onset's
            // time less it is the shift. Example: an onset at sample 100000, with nothing dropped
            // and 200000 buffered, shifts by 100000 and leaves 100000. Only onsets from earlier
            // parts are known here, since this part reaches the onset tracker last.
            const int shift = std::min(std::max(0, m_Tracker.onsets().GetOnsetTime(0) - m_iDropped), m_iFill);
            std::memmove(audio, audio + shift, sizeof(float) * (size_t) (m_iFill - shift));
            m_iFill -= shift;
            m_iDropped += shift;
            m_bAligned = true;
        }
        int toStore = numFrames;
        // Before alignment the buffer keeps the latest samples by dropping the oldest to make
        // room.
        if (! m_bAligned && m_iFill + numFrames > m_iBufferLength)
        {
            const int drop = std::min(m_iFill, m_iFill + numFrames - m_iBufferLength);
            std::memmove(audio, audio + drop, sizeof(float) * (size_t) (m_iFill - drop));
            m_iFill -= drop;
            m_iDropped += drop;
        }
        // After alignment the buffer only fills, and samples beyond its free space are discarded.
        // Before alignment the skipped samples are the part's first ones, so they count as dropped
        // and the copy reads from after them.
        toStore = std::min(toStore, m_iBufferLength - m_iFill);
        const int skipped = numFrames - toStore;
        if (! m_bAligned)
            m_iDropped += skipped;
        for (int i = 0; i < toStore; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < m_iNumChannels; ++c)
                sum += m_apChannelParts[c][skipped * (m_bAligned ? 0 : 1) + i];
            audio[m_iFill + i] = sum;
        }
        m_iFill += toStore;
    }
    // Every frame of the part reaches the onset tracker, whether or not it was buffered.
    m_Tracker.onsets().Process(m_apChannelParts.data(), numFrames);
}

int CkaDENZ::PreAnalysis(const float* const* channels, int numFrames)
{
    // Unusable input and calls after FinishPreAnalysis are ignored but still report kNoError.
    if (channels == nullptr || numFrames <= 0 || m_bFinished)
        return kaDENZ::kNoError;
    for (int c = 0; c < m_iNumChannels; ++c)
        if (channels[c] == nullptr)
            return kaDENZ::kNoError;
    for (int offset = 0; offset < numFrames; offset += kMaxPart)
        preAnalysePart(channels, offset, std::min(kMaxPart, numFrames - offset));
    return kaDENZ::kNoError;
}

float CkaDENZ::CalculateBeatHistogram(int& numBins) const
{
    numBins = 0;
    const int count = m_Beats.GetNumOfMarks();
    if (count < 2)
        return 0.0f;
    stBeatInfoEntry* marks = nullptr;
    m_Beats.GetMarkBuffer(marks);
    const float fs = (float) m_iSampleRate;
    // Bins are indexed by 0.6 * fs / tempo, counted from its value at 240 BPM. Example at 44100
    // Hz: base is 110, and there are 421 bins.
    const int base = (int) std::floor(0.6f * fs / kHistogramFastest);
    const int size = (int) std::floor(0.6f * fs / kHistogramSlowest) - base + 2;
    std::vector<int> histogram((size_t) std::max(1, size), 0);
    for (int i = 0; i + 1 < count; ++i)
    {
        const float distance = (float) (marks[i + 1].iPosition - marks[i].iPosition);
        if (! (distance > 0.0f))
            continue;
        // The marks' rate is halved. Example at 44100 Hz: marks 22050 samples apart, 120 a minute,
        // give a tempo of 60; it is cut to 0.1 BPM and lands in bin 441 - 110 = 331.
        const float tempo = fs * (60.0f / distance) * 0.5f;
        if (! (tempo > kHistogramSlowest && tempo < kHistogramFastest))
            continue;
        const int bin = (int) std::floor(0.6f * fs / (std::floor(10.0f * tempo) * 0.1f)) - base;
        if (bin >= 0 && bin < (int) histogram.size())
            ++histogram[(size_t) bin];
    }
    int fullest = 0;
    for (int b = 0; b < (int) histogram.size(); ++b)
    {
        if (histogram[(size_t) b] > 0)
            ++numBins;
        // The strict comparison keeps the lowest, fastest bin of equally full ones.
        if (histogram[(size_t) b] > histogram[(size_t) fullest])
            fullest = b;
    }
    if (histogram[(size_t) fullest] == 0)
        return 0.0f;
    // Inverts the bin index as 0.6 * fs / (bin + base); at 44100 Hz, bin + base = 441 gives 60.
    return 60.0f * fs / (100.0f * (float) (fullest + base));
}

int CkaDENZ::FinishPreAnalysis(bool useLoopTempo)
{
    if (m_bFinished)
        return kaDENZ::kNoError;
    // With fewer than 4 onsets the analysis stays open, so a later call may finish it.
    if (m_Tracker.numOnsets() < kMinOnsetsToFinish)
        return kaDENZ::kNoError;
    float tempo = 0.0f;
    // The loop estimator needs at least 4096 buffered samples; below that, or if it cannot be
    // created, the tempo stays 0.
    if (useLoopTempo && m_iFill > 4095)
    {
        tezHandle<CDaLoopa> loopa;
        if (tezCreateInto(loopa, &CDaLoopa::CreateInstance, 3, 2048, 256, m_iFill, m_iSampleRate) == kaDENZ::kNoError)
        {
            loopa->Process(m_afAudio.data());
            tempo = loopa->GetBPM();
        }
        if (tempo > 0.0f && tempo <= kDoubledAtOrBelow)
            tempo *= 2.0f;
    }
    // The buffer is freed either way, and Reset allocates it again.
    m_afAudio.free();
    m_fInitialTempo = tempo;

    m_Tracker.onsets().FinishProcessing();
    // The tracker is prepared with the unchecked loop tempo. If preparing fails, m_bFinished stays
    // false and kMemError is returned.
    if (! m_Tracker.prepare(m_fInitialTempo))
        return kaDENZ::kMemError;
    m_bFinished = true;

    // Both tempi are folded to 150 BPM or less before comparing, and a relative difference above 6
    // % takes the histogram's tempo. Example: 128 against 120 gives 1 - 8/128 ≈ 0.9375, below
    // 0.94, so 120 wins; 128 against 124 keeps 128.
    if (tempo > kHalvedAbove)
        tempo *= 0.5f;
    // Check the estimate against the spacing of the preparatory pass's marks.
    int numBins = 0;
    float histogramTempo = CalculateBeatHistogram(numBins);
    if (histogramTempo > kHalvedAbove)
        histogramTempo *= 0.5f;
    if (tempo <= 0.0f || 1.0f - std::fabs(tempo - histogramTempo) / tempo < 0.94f)
        tempo = histogramTempo;
    if (tempo > 0.0f && tempo <= kDoubledAtOrBelow)
        tempo *= 2.0f;
    m_fInitialTempo = tempo;
    // The preparatory marks are cleared once the histogram has used them, and Process writes the
    // tracked ones.
    m_Beats.Reset();
    return kaDENZ::kNoError;
}

bool CkaDENZ::IsBPMEstimateReady() const
{
    // True only when the buffer is full, with 24 seconds from the first onset or, before one is
    // known, the latest 24 seconds.
    return m_iFill == m_iBufferLength;
}

float CkaDENZ::CalculateInitialBPMEstimate()
{
    return foldInitialTempo(m_fInitialTempo);
}

int CkaDENZ::GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                                  float* trackerState, int* downbeatPos, int* barPeriod) const
{
    if (! m_bFinished)
        return kaDENZ::kNotReadyError;
    m_Tracker.savedState(onsets, numOnsets, grid, numGrid, trackerState);
    // The downbeat and bar period are always 0.
    if (downbeatPos != nullptr)
        *downbeatPos = 0;
    if (barPeriod != nullptr)
        *barPeriod = 0;
    return kaDENZ::kNoError;
}

int CkaDENZ::SetPreAnalysisResult(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                                  float trackerState, int, int)
{
    // The restored tracker uses the current initial tempo; the downbeat and bar period arguments
    // are ignored.
    const int status = m_Tracker.restore(onsets, numOnsets, grid, numGrid, trackerState, m_fInitialTempo);
    if (status != kaDENZ::kNoError)
        return status;
    m_bFinished = true;
    return kaDENZ::kNoError;
}

float CkaDENZ::GetInitialBPMEstimate() const
{
    return m_fInitialTempo;
}

int CkaDENZ::SetInitialBPMEstimate(float bpm)
{
    // The stored tempo changes only when the tracker accepts the restart.
    const int status = m_Tracker.restart(m_fInitialTempo, bpm);
    if (status == kaDENZ::kNoError)
        m_fInitialTempo = bpm;
    return status;
}

int CkaDENZ::Process(float tempoHint, int startPos, bool reseedAfterBackwardPass, bool adaptTempo)
{
    // An unfinished pre-analysis or too few onsets make tracking a no-op that reports success.
    if (! m_bFinished || m_Tracker.numOnsets() < kMinOnsetsToTrack)
        return kaDENZ::kNoError;
    if (! std::isfinite(tempoHint))
        return kaDENZ::kInvalidParamError;
    const int status = m_Tracker.track(m_fInitialTempo, tempoHint, startPos, reseedAfterBackwardPass, adaptTempo);
    if (status != kaDENZ::kNoError)
        return status;
    m_bProcessed = true;
    return kaDENZ::kNoError;
}

int CkaDENZ::GetNumBeatMarks(eTempoModes_t) const
{
    return m_bProcessed ? m_Beats.GetNumOfMarks() : 0;
}

float CkaDENZ::GetOverallTempo(eTempoModes_t) const
{
    stBeatInfoEntry* marks = nullptr;
    m_Beats.GetMarkBuffer(marks);
    // Reads the marks whether or not Process has run.
    return histogramTempo(marks, m_Beats.GetNumOfMarks());
}

int CkaDENZ::GetTimeSignatureIdx(eTempoModes_t) const
{
    // Always 8, which GetFirstDownBeatEstimate also uses when beatsPerBar is 0.
    return 8;
}

int CkaDENZ::GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t) const
{
    if (! m_bFinished || m_Tracker.tracker() == nullptr)
        return -1;
    return m_Tracker.tracker()->GetOnsetOffset(beatsPerBar == 0 ? GetTimeSignatureIdx(kTempoModeVariable)
                                                                : beatsPerBar);
}

int CkaDENZ::GetBeatMark(stBeatInfo* out, int i, eTempoModes_t mode) const
{
    // The bound comes from GetNumBeatMarks, so every index is rejected before a successful
    // Process.
    if (out == nullptr || i < 0 || i >= GetNumBeatMarks(mode))
        return kaDENZ::kInvalidParamError;
    stBeatInfoEntry* marks = nullptr;
    m_Beats.GetMarkBuffer(marks);
    out->iPosition = marks[i].iPosition;
    out->fTempo = marks[i].fTempo;
    out->fConfidence = marks[i].fConfidence;
    return kaDENZ::kNoError;
}

void CkaDENZ::SetBeatMusicOpt(bool) {}

int CkaDENZ::GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const
{
    return fillResult(result, mode, m_iSampleRate);
}
