/*
 * Streams audio through PreAnalysis, which feeds every sample to the onset tracker and downmixes
 * it into a sliding buffer. Each time the buffer would pass 1.5 windows, analyseWindow runs the
 * downbeat analyser on the oldest window and keeps the best-scoring result. FinishPreAnalysis
 * analyses a final window, derives the starting tempo and prepares the tracker;
 * SetPreAnalysisResult can restore that state instead. Process then tracks beats into m_aBeats[0]
 * and fits a constant-tempo grid into m_aBeats[1], and the mark getters read whichever list the
 * tempo mode selects. Reset returns the engine to its state before the first PreAnalysis.
 */
#include "beat_engine/CkaDENZ3.h"

#include "beat_engine/CDaLoopa.h"
#include "beat_engine/COnsetTracking.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace
{
// Initial capacity, in marks, of each of the two beat lists.
constexpr int kBeatListCapacity = 8192;
// The downbeat analyser is fed the window in chunks of at most this many samples.
constexpr int kAnalyseChunk = 1024;
// Below this many onsets FinishPreAnalysis returns without finishing; Process needs at least
// kMinOnsetsToTrack.
constexpr int kMinOnsetsToFinish = 4;
constexpr int kMinOnsetsToTrack = 7;
// The tempo of the best window's bar is folded below this, BPM, and the tracker is
// seeded with half of any starting tempo above kSeedingTempoHighest.
constexpr float kBarTempoHighest = 165.0f;
constexpr float kSeedingTempoHighest = 180.0f;

// Index of the mark nearest to position: walks forward while the distance does not grow,
// so the later of two equally near marks wins.
int nearestMark(const stBeatInfoEntry* marks, int count, int position)
{
    // With fewer than two marks the answer is index 0 and no mark is read.
    if (count < 2)
        return 0;
    int i = 0;
    long long distance = std::llabs((long long) marks[0].iPosition - position);
    while (i + 1 < count)
    {
        const long long next = std::llabs((long long) marks[i + 1].iPosition - position);
        // Stopping at the first growth finds the nearest mark only when positions ascend. Example:
        // marks 0, 100, 200 and position 150 give distances 150, 50, 50, so i ends at 2.
        if (next > distance)
            break;
        distance = next;
        ++i;
    }
    return i;
}
}

int CkaDENZ3::CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, float windowSeconds,
                             COnsetTracking* onsetTracker)
{
    // The lambda builds this class, so createVariant's checks and create() serve this engine and
    // the variants built on it alike.
    return createVariant(
        out, sampleRate, numChannels, windowSeconds, onsetTracker,
        [](int rate, int channels, float seconds) -> CkaDENZ3* { return new CkaDENZ3(rate, channels, seconds); });
}

int CkaDENZ3::createVariant(CkaDENZ_If*& out, int sampleRate, int numChannels, float windowSeconds,
                            COnsetTracking* onsetTracker, Construct construct)
{
    return kaDENZ::createForStream(out, sampleRate, numChannels, [&] {
        if (! isValidWindowLength(windowSeconds))
            throw std::invalid_argument("windowSeconds");
        // Held in a unique_ptr so the engine is deleted if create throws.
        std::unique_ptr<CkaDENZ3> engine(construct(sampleRate, numChannels, windowSeconds));
        engine->create(onsetTracker);
        return engine;
    });
}

// The shift is 99% of the window, so consecutive windows overlap by 1%. Example: 44100 Hz and 10 s
// give length 441000 and shift 436590.
CkaDENZ3::CkaDENZ3(int sampleRate, int numChannels, float windowSeconds, int downbeatMode)
    : m_iDownbeatMode(downbeatMode), m_iSampleRate(sampleRate), m_iNumChannels(numChannels),
      m_fWindowSeconds(windowSeconds), m_fOverlapSeconds(0.01f * windowSeconds),
      m_iWindowLength((int) ((float) sampleRate * windowSeconds)),
      m_iWindowShift((int) ((float) sampleRate * (windowSeconds - 0.01f * windowSeconds)))
{
    tezVecLibDispatcher(-1);
    // Meter before any window result; Reset clears m_BestResult to {} instead.
    m_BestResult.iMeter = 8;
}

void CkaDENZ3::create(COnsetTracking* onsetTracker)
{
    const float fs = (float) m_iSampleRate;
    // Two windows of room: a part never exceeds a quarter window and the buffer is shifted before
    // the fill passes 1.5 windows, so the fill stays at or below 1.5 windows.
    m_afAudio.allocate((int) (fs * m_fWindowSeconds * 2.0f + 1.5f));
    m_apChannelParts.allocate(m_iNumChannels);
    for (CBeatMarks& beats : m_aBeats)
        if (beats.GenerateInitialBuffers(kBeatListCapacity) != kaDENZ::kNoError)
            throw std::bad_alloc();
    // One channel, because the analyser receives the downmixed buffer.
    if (tezCreateInto(m_pDownbeat, &CDownbeat::CreateInstance, m_iSampleRate, 1, m_iDownbeatMode) != kaDENZ::kNoError)
        throw std::bad_alloc();
    m_Tracker.create(m_iSampleRate, m_iNumChannels, &m_aBeats[0], onsetTracker);
}

CkaDENZ3::~CkaDENZ3() = default;

CBeatMarks& CkaDENZ3::beatList(eTempoModes_t mode) const
{
    // Static mode selects list 1 and every other mode list 0; m_aBeats is mutable, so a const
    // method can hand out a non-const reference.
    return m_aBeats[mode == kTempoModeStatic ? 1 : 0];
}

int CkaDENZ3::Reset()
{
    m_Tracker.reset();
    m_pDownbeat->Reset();
    for (CBeatMarks& beats : m_aBeats)
        beats.Reset();
    // The window parameters and the beat-music option survive a Reset.
    m_bFinished = m_bProcessed = false;
    m_fInitialTempo = 0.0f;
    m_afAudio.clear();
    m_iFill = 0;
    m_iWindowStart = 0;
    m_iDownbeatReference = 0;
    m_BestResult = {};
    m_fBestWindowScore = 0.0f;
    m_fStaticTempo = 0.0f;
    m_aiWindowStarts.clear();
    return kaDENZ::kNoError;
}

void CkaDENZ3::analyseWindow()
{
    // The start is recorded before analysis, so windows whose analysis fails are listed too.
    m_aiWindowStarts.push_back(m_iWindowStart);
    COnsetMarks& onsets = m_Tracker.onsets().GetMarks();
    stBeatInfoEntry* onsetBuffer = nullptr;
    onsets.GetMarkBuffer(onsetBuffer);
    m_pDownbeat->SetOnsetMarks(onsetBuffer, onsets.GetNumOfMarks());
    // Element 0 of m_afAudio is the sample at m_iWindowStart; the analyser is given all onsets
    // found so far and the absolute bounds.
    if (m_pDownbeat->SetAnalysisBounds(m_iWindowStart, m_iWindowLength) != kaDENZ::kNoError)
        return;
    for (int offset = 0; offset < m_iWindowLength; offset += kAnalyseChunk)
    {
        const float* chunk = m_afAudio.data() + offset;
        // Analyse takes an array of channel pointers; &chunk is a one-channel array. The last
        // chunk is shorter: 441000 samples give 430 full chunks and one of 680.
        m_pDownbeat->Analyse(&chunk, std::min(kAnalyseChunk, m_iWindowLength - offset));
    }
    stDownbeatResult result {};
    if (m_pDownbeat->Process() != kaDENZ::kNoError || m_pDownbeat->GetResults(&result) != kaDENZ::kNoError)
        return;
    const float score = WindowScore(result, m_bBeatMusic);
    // Only a strictly better score with a positive bar period replaces the best result.
    if (score > m_fBestWindowScore && result.iBarPeriod > 0)
    {
        m_fBestWindowScore = score;
        m_BestResult = result;
        // Example: 44100 Hz, meter 4 and a bar of 88200 samples give 44100 * 60 * 4 / 88200 = 120
        // BPM.
        m_fInitialTempo = (float) m_iSampleRate * 60.0f * (float) result.iMeter / (float) result.iBarPeriod;
    }
}

void CkaDENZ3::preAnalysePart(const float* const* channels, int offset, int numFrames)
{
    for (int c = 0; c < m_iNumChannels; ++c)
        m_apChannelParts[c] = channels[c] + offset;
    // The onset tracker sees each part before the downmix, at full channel count.
    m_Tracker.onsets().Process(m_apChannelParts.data(), numFrames);

    const float windowBuffered = 1.5f * (float) m_iSampleRate * m_fWindowSeconds;
    // The window is analysed before this part is appended, so it holds only audio that is already
    // buffered.
    if ((float) (m_iFill + numFrames) > windowBuffered)
    {
        analyseWindow();
        m_iWindowStart += m_iWindowShift;
        // The samples after the shift move to the front and the tail is zeroed, so a later window
        // never reads stale audio.
        m_iFill = std::max(0, m_iFill - m_iWindowShift);
        float* audio = m_afAudio.data();
        std::memmove(audio, audio + m_iWindowShift, sizeof(float) * (size_t) m_iFill);
        std::memset(audio + m_iFill, 0, sizeof(float) * (size_t) (m_afAudio.size() - m_iFill));
    }
    float* target = m_afAudio.data() + m_iFill;
    for (int i = 0; i < numFrames; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < m_iNumChannels; ++c)
            sum += m_apChannelParts[c][i];
        // The downmix is the sum of the channels, not their mean.
        target[i] = sum;
    }
    m_iFill += numFrames;
}

int CkaDENZ3::PreAnalysis(const float* const* channels, int numFrames)
{
    // After the end of the stream the onsets are final; more audio needs Reset first.
    if (channels == nullptr || numFrames <= 0 || m_bFinished)
        return kaDENZ::kNoError;
    // Any missing channel pointer makes the whole call a no-op.
    for (int c = 0; c < m_iNumChannels; ++c)
        if (channels[c] == nullptr)
            return kaDENZ::kNoError;
    // Long blocks go in parts, so the audio buffer always has room after a window shift.
    const int largestPart = std::max(1, std::min(32768, m_iWindowLength / 4));
    for (int offset = 0; offset < numFrames; offset += largestPart)
        preAnalysePart(channels, offset, std::min(largestPart, numFrames - offset));
    return kaDENZ::kNoError;
}

int CkaDENZ3::FinishPreAnalysis(bool useDownbeatTempo)
{
    if (m_bFinished)
        return kaDENZ::kNoError;
    // A final window is needed when more than a window of audio is buffered, or when no shift has
    // happened because the stream was shorter than 1.5 windows.
    if (m_iFill > m_iWindowLength || m_iWindowStart == 0)
    {
        m_iFill = std::min(m_iFill, m_iWindowLength);
        // Audio after the end of the stream is silence, not what the buffer held before.
        std::memset(m_afAudio.data() + m_iFill, 0, sizeof(float) * (size_t) (m_afAudio.size() - m_iFill));
        analyseWindow();
    }
    // Too few onsets: success is returned but the engine stays unfinished, so PreAnalysis still
    // accepts audio, and Process and GetPreAnalysisResult do nothing.
    if (m_Tracker.numOnsets() < kMinOnsetsToFinish)
        return kaDENZ::kNoError;

    // Stays 0 when no window produced a result.
    m_iDownbeatReference = m_BestResult.iDownbeatPos;
    // The onsets are finalised before startingTempo, which in CkaDENZ4 reads them; the tracker is
    // prepared with the unhalved tempo and seeded afterwards with seedingTempo's value.
    m_Tracker.onsets().FinishProcessing();
    m_fInitialTempo = startingTempo(useDownbeatTempo);
    if (! m_Tracker.prepare(m_fInitialTempo))
        return kaDENZ::kMemError;

    m_bFinished = true;
    m_fInitialTempo = seedingTempo(m_fInitialTempo);
    // Both lists are left empty for Process.
    for (CBeatMarks& beats : m_aBeats)
        beats.Reset();
    return kaDENZ::kNoError;
}

float CkaDENZ3::startingTempo(bool useDownbeatTempo) const
{
    float tempo = 0.0f;
    // Returns 0 when no window gave a bar period or the caller declines the downbeat tempo.
    // Example: meter 4 and a 2 s bar give 120 before folding.
    if (m_BestResult.iBarPeriod > 0 && useDownbeatTempo)
    {
        const float barTempo =
            (float) m_BestResult.iMeter * ((float) m_iSampleRate * 60.0f / (float) m_BestResult.iBarPeriod);
        tempo = CDaLoopa::FoldTempo(barTempo, kInitialTempoLowest, kBarTempoHighest);
    }
    return tempo;
}

float CkaDENZ3::seedingTempo(float tempo) const
{
    // Example: 200 becomes 100; exactly 180 is kept.
    return tempo > kSeedingTempoHighest ? tempo * 0.5f : tempo;
}

bool CkaDENZ3::IsBPMEstimateReady() const
{
    // True once a window found a bar period, or a restored nonzero bar period was given.
    return m_BestResult.iBarPeriod != 0;
}

float CkaDENZ3::CalculateInitialBPMEstimate()
{
    return foldInitialTempo(m_fInitialTempo);
}

int CkaDENZ3::GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                                   float* trackerState, int* downbeatPos, int* barPeriod) const
{
    // kNotReadyError until FinishPreAnalysis or SetPreAnalysisResult has finished the engine;
    // downbeatPos and barPeriod may be null.
    if (! m_bFinished)
        return kaDENZ::kNotReadyError;
    m_Tracker.savedState(onsets, numOnsets, grid, numGrid, trackerState);
    if (downbeatPos != nullptr)
        *downbeatPos = m_iDownbeatReference;
    if (barPeriod != nullptr)
        *barPeriod = m_BestResult.iBarPeriod;
    return kaDENZ::kNoError;
}

int CkaDENZ3::SetPreAnalysisResult(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                                   float trackerState, int downbeatPos, int barPeriod)
{
    // A negative bar period is rejected before the tracker is touched; zero is accepted.
    if (barPeriod < 0)
        return kaDENZ::kInvalidParamError;
    const int status = m_Tracker.restore(onsets, numOnsets, grid, numGrid, trackerState, m_fInitialTempo);
    if (status != kaDENZ::kNoError)
        return status;
    // Only the downbeat and bar period of the best result are restored; its meter and scores stay
    // as they were.
    m_bFinished = true;
    m_iDownbeatReference = downbeatPos;
    m_BestResult.iDownbeatPos = downbeatPos;
    m_BestResult.iBarPeriod = barPeriod;
    return kaDENZ::kNoError;
}

float CkaDENZ3::GetInitialBPMEstimate() const
{
    return m_fInitialTempo;
}

int CkaDENZ3::SetInitialBPMEstimate(float bpm)
{
    // The tracker is given both the old and the new tempo; the stored tempo changes only when it
    // accepts.
    const int status = m_Tracker.restart(m_fInitialTempo, bpm);
    if (status == kaDENZ::kNoError)
        m_fInitialTempo = bpm;
    return status;
}

int CkaDENZ3::Process(float tempoHint, int startPos, bool reseedAfterBackwardPass, bool adaptTempo)
{
    // Without finished pre-analysis and at least seven onsets this succeeds without tracking, and
    // the getters keep returning nothing.
    if (! m_bFinished || m_Tracker.numOnsets() < kMinOnsetsToTrack)
        return kaDENZ::kNoError;
    if (! std::isfinite(tempoHint))
        return kaDENZ::kInvalidParamError;
    int start = startPos;
    bool reseed = reseedAfterBackwardPass;
    // Start 0 means starting from the downbeat reference, and a nonzero reference forces a reseed.
    if (start == 0)
    {
        start = m_iDownbeatReference;
        if (start != 0)
            reseed = true;
    }
    const int status = m_Tracker.track(m_fInitialTempo, tempoHint, start, reseed, adaptTempo);
    if (status != kaDENZ::kNoError)
        return status;
    m_bProcessed = true;
    // Later downbeat queries measure from the start position actually used.
    m_iDownbeatReference = start;
    // The static list is rebuilt from the tracked marks.
    computeStaticBeatMarks();
    afterTracking();
    return kaDENZ::kNoError;
}

int CkaDENZ3::SearchBarLength(const stBeatInfoEntry* marks, int count, float tatum, float halfWidth)
{
    auto kernel = [halfWidth](float d) { return 1.0f - std::fabs(d) / halfWidth; };
    float confidenceSum = 0.0f;
    for (int j = 0; j < count; ++j)
        confidenceSum += marks[j].fConfidence;
    // Marks below 99% of the mean confidence are never counted as matches.
    const float confidenceFloor = count > 0 ? 0.99f * confidenceSum / (float) count : 0.0f;

    // Nearest mark to a position; the earlier of two equally near marks.
    auto nearestTo = [&](float position) {
        // Lower-bound binary search; it needs marks in ascending position.
        int low = 0, high = count;
        while (low < high)
        {
            const int middle = (low + high) / 2;
            if ((float) marks[middle].iPosition < position)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == count)
            return count - 1;
        if (low > 0
            && std::fabs((float) marks[low - 1].iPosition - position)
                   <= std::fabs((float) marks[low].iPosition - position))
            return low - 1;
        return low;
    };
    // How well the marks repeat after a lag of `lag` samples.
    auto lagScore = [&](int lag) {
        if (count < 2)
            return 0.0f;
        float score = 0.0f;
        // Every mark but the first is shifted by the lag and matched to its nearest mark; the
        // triangular kernel gives 1 at distance 0 and 0 at halfWidth.
        for (int j = 1; j < count; ++j)
        {
            const float target = (float) marks[j].iPosition + (float) lag;
            const int nearest = nearestTo(target);
            const float d = (float) marks[nearest].iPosition - target;
            if (marks[nearest].fConfidence >= confidenceFloor && std::fabs(d) <= halfWidth)
                score += kernel(d);
        }
        return score;
    };

    // Shrinking three-point search for the length of 32 tatums.
    int low = (int) (0.99f * 32.0f * tatum);
    int up = (int) (1.01f * 32.0f * tatum);
    int middle = (low + up) / 2;
    float reach = (float) (middle - low);
    float scoreLow = lagScore(low), scoreMiddle = lagScore(middle), scoreUp = lagScore(up);
    for (;;)
    {
        // Example: reach 3528 gives t = 2646.1; at reach 2.1 the value is again 2.1.
        const float t = std::floor(0.75f * reach + 0.5f) + 0.1f;
        // When the middle beats both ends, the bracket is re-centred on it at half-width t.
        if (scoreMiddle > scoreUp && scoreMiddle > scoreLow)
        {
            low = middle - (int) t;
            up = middle + (int) t;
            scoreLow = lagScore(low);
            scoreUp = lagScore(up);
        }
        else
        {
            // Otherwise the bracket halves toward a strictly better end; the second test uses
            // scores the first may just have updated. With ties nothing moves while the reach
            // keeps shrinking.
            if (scoreLow > scoreUp && scoreLow > scoreMiddle)
            {
                up = middle;
                middle = (low + middle) / 2;
                scoreUp = lagScore(up);
                scoreMiddle = lagScore(middle);
            }
            if (scoreUp > scoreLow && scoreUp > scoreMiddle)
            {
                low = middle;
                middle = (middle + up) / 2;
                scoreLow = lagScore(low);
                scoreMiddle = lagScore(middle);
            }
        }
        // The reach settles at 2.1; a pass that cannot shrink it any more ends the search.
        const bool settled = t >= reach;
        reach = t;
        if (reach <= 2.0f || std::abs(low - middle) <= 2 || settled)
            break;
    }
    return middle;
}

void CkaDENZ3::computeStaticBeatMarks()
{
    CBeatMarks& variable = m_aBeats[0];
    CBeatMarks& fixed = m_aBeats[1];
    fixed.Reset();
    m_fStaticTempo = 0.0f;
    const float fs = (float) m_iSampleRate;
    const float tempo = GetOverallTempo(kTempoModeVariable);
    const int count = variable.GetNumOfMarks();
    // Without a positive histogram tempo or any tracked mark the static list stays empty and its
    // tempo 0.
    if (! (tempo > 0.0f) || count < 1)
        return;
    stBeatInfoEntry* marks = nullptr;
    variable.GetMarkBuffer(marks);
    // The tatum is half a beat, in samples; halfWidth is 10 ms.
    const float tatum = fs * (60.0f / tempo) * 0.5f;
    const float halfWidth = fs * 0.01f;
    auto kernel = [halfWidth](float d) { return 1.0f - std::fabs(d) / halfWidth; };

    const int barLength = SearchBarLength(marks, count, tatum, halfWidth);
    const float refined = (float) barLength / 32.0f;
    if (! (refined >= 1.0f))
        return;
    // Two tatums per beat. Example: refined 11025 at 44100 Hz gives 120 BPM.
    m_fStaticTempo = fs * (60.0f / refined) * 0.5f;

    // Phase: the offset whose grid meets the marks best, counted from the downbeat's mark.
    const int j0 = nearestMark(marks, count, m_iDownbeatReference);
    // The index of the mark taken as grid point 0. Example: reference 88200, refined 11025 and j0
    // = 8 give 0.
    const int firstGridMark = j0 - (int) ((float) m_iDownbeatReference / refined);
    // Each mark reaches only the offsets within halfWidth of it: visit just those (with a
    // margin; the exact test decides), adding to every offset's score in the order of p.
    int numOffsets = 0;
    // ceil(1 + refined) offsets; for example refined 11025.0 gives 11026, offsets 0 to 11025.
    while ((float) numOffsets < 1.0f + refined)
        ++numOffsets;
    std::vector<float> scores((size_t) numOffsets, 0.0f);
    for (int p = 1; p < count; ++p)
    {
        // Grid point p is compared with mark firstGridMark + p, clamped into the list.
        const int j = std::min(std::max(firstGridMark + p, 0), count - 1);
        // The margin covers float rounding, which grows with the position.
        const int reach = (int) halfWidth + 4 + (std::abs(marks[j].iPosition) >> 20);
        const float gridPosition = refined * (float) p;
        const int centre = (int) ((float) marks[j].iPosition - gridPosition);
        const int first = std::max(0, centre - reach);
        const int last = std::min(numOffsets - 1, centre + reach);
        for (int offset = first; offset <= last; ++offset)
        {
            const int d = (int) ((float) marks[j].iPosition - (gridPosition + (float) offset) + 0.5f);
            if (std::fabs((float) d) <= halfWidth)
                scores[(size_t) offset] += kernel((float) d);
        }
    }
    float bestOffset = -1.0f;
    float bestScore = 0.0f;
    // The strict comparison keeps the smaller of two equally scored offsets.
    for (int offset = 0; offset < numOffsets; ++offset)
        if (scores[(size_t) offset] > bestScore)
        {
            bestScore = scores[(size_t) offset];
            bestOffset = (float) offset;
        }
    if (bestOffset < 0.0f)
        bestOffset = (float) barLength;

    // Moved two tatums back, then forward to the first non-negative point. Example: offset 500 and
    // refined 11025 give 500 - 22050, then 500 after two steps.
    float start = bestOffset - 2.0f * refined;
    while (start < 0.0f)
        start += refined;
    start = std::round(start);
    const int lastVariable = marks[count - 1].iPosition;
    // The grid runs until a point reaches the last tracked mark, so it ends at or beyond it; every
    // point gets the same constant values.
    for (int i = 0;; ++i)
    {
        const int position = (int) ((float) i * refined + start + 0.5f);
        fixed.AddMark(position, 1.0f, m_fStaticTempo, 1.0f);
        if (position >= lastVariable)
            break;
    }
}

float CkaDENZ3::WindowScore(const stDownbeatResult& result, bool beatMusic)
{
    // Example: period score 0.8, phase score 0.5, meter 4 with beat music give 1.2 * 0.5 = 0.6.
    const float periodScore = beatMusic && result.iMeter % 4 == 0 ? result.fPeriodScore * 1.5f : result.fPeriodScore;
    return periodScore * result.fPhaseScore;
}

int CkaDENZ3::GetNumBeatMarks(eTempoModes_t mode) const
{
    // Zero until Process has tracked successfully.
    return m_bProcessed ? beatList(mode).GetNumOfMarks() : 0;
}

float CkaDENZ3::GetOverallTempo(eTempoModes_t mode) const
{
    if (mode == kTempoModeStatic)
        return m_fStaticTempo;
    stBeatInfoEntry* marks = nullptr;
    m_aBeats[0].GetMarkBuffer(marks);
    return histogramTempo(marks, m_aBeats[0].GetNumOfMarks());
}

int CkaDENZ3::FoldMarksPerBar(int n)
{
    if (n <= 0)
        return 0;
    // Example: 36 becomes 12, then 4; 20 becomes 10.
    while (n % 12 == 0)
        n /= 3;
    while (n > 10 && n % 2 == 0)
        n /= 2;
    return n;
}

int CkaDENZ3::GetTimeSignatureIdx(eTempoModes_t mode) const
{
    if (! m_bFinished || m_BestResult.iBarPeriod <= 0)
        return 0;
    CBeatMarks& beats = beatList(mode);
    const int count = beats.GetNumOfMarks();
    if (count == 0)
        return 0;
    stBeatInfoEntry* marks = nullptr;
    beats.GetMarkBuffer(marks);
    int i0 = 0;
    if (count >= 2)
    {
        // Unlike nearestMark, the earlier of two equally near marks wins here.
        long long distance = std::llabs((long long) marks[0].iPosition - m_iDownbeatReference);
        while (i0 + 1 < count)
        {
            const long long next = std::llabs((long long) marks[i0 + 1].iPosition - m_iDownbeatReference);
            if (next >= distance)
                break;
            distance = next;
            ++i0;
        }
    }
    const long long target = (long long) marks[i0].iPosition + m_BestResult.iBarPeriod;
    long long distance = std::llabs((long long) marks[i0].iPosition - target);
    int steps = 0;
    // Counts the marks up to the one nearest one bar after the downbeat's mark. Example: marks
    // every 11025 samples and a bar of 88200 give 8 steps, folded to 8.
    for (int i = i0 + 1; i < count; ++i)
    {
        const long long next = std::llabs((long long) marks[i].iPosition - target);
        if (next >= distance)
            break;
        distance = next;
        ++steps;
    }
    return FoldMarksPerBar(steps);
}

int CkaDENZ3::nearestMarkToDownbeat(eTempoModes_t mode) const
{
    CBeatMarks& beats = beatList(mode);
    stBeatInfoEntry* marks = nullptr;
    beats.GetMarkBuffer(marks);
    return nearestMark(marks, beats.GetNumOfMarks(), m_iDownbeatReference);
}

int CkaDENZ3::GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) const
{
    if (! m_bFinished || m_BestResult.iBarPeriod <= 0 || GetNumBeatMarks(mode) < 2)
        return 0;
    const int perBar = beatsPerBar == 0 ? GetTimeSignatureIdx(mode) : beatsPerBar;
    if (perBar <= 0)
        return 0;
    // Which mark of the first bar is a downbeat. Example: downbeat mark 13 and 8 marks per bar
    // give 5.
    return nearestMarkToDownbeat(mode) % perBar;
}

int CkaDENZ3::GetBeatMark(stBeatInfo* out, int i, eTempoModes_t mode) const
{
    if (out == nullptr || i < 0 || i >= GetNumBeatMarks(mode))
        return kaDENZ::kInvalidParamError;
    stBeatInfoEntry* marks = nullptr;
    beatList(mode).GetMarkBuffer(marks);
    // Only position, tempo and confidence are copied; the energy is not.
    out->iPosition = marks[i].iPosition;
    out->fTempo = marks[i].fTempo;
    out->fConfidence = marks[i].fConfidence;
    return kaDENZ::kNoError;
}

int CkaDENZ3::GetBeatPhase(eTempoModes_t mode) const
{
    const int count = GetNumBeatMarks(mode);
    if (count < 2)
        return -1;
    stBeatInfoEntry* marks = nullptr;
    beatList(mode).GetMarkBuffer(marks);
    float energy[2] = { 0.0f, 0.0f };
    for (int i = 0; i < count; ++i)
        energy[i % 2] += marks[i].fEnergy;
    // Ties return 0; fewer than two marks return -1.
    return energy[1] > energy[0] ? 1 : 0;
}

void CkaDENZ3::SetBeatMusicOpt(bool on)
{
    m_bBeatMusic = on;
}

int CkaDENZ3::GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const
{
    return fillResult(result, mode, m_iSampleRate);
}
