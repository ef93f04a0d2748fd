/*
 * Finds the bar period, meter and downbeat position of a window of streamed audio, given onset
 * positions. Calls must come in this order: SetOnsetMarks, SetAnalysisBounds, Analyse until the
 * window has been fed, then Process and GetResults. Analyse mixes the channels to mono and feeds
 * each inter-onset segment to the bass and chroma analysers, which leave one value per onset.
 * Process spreads both feature series onto a grid of tatum slots, measures their self-similarity
 * over lags of 0.75 to 4 seconds, and weights, enhances and reads the bar lag. It then counts the
 * meter and fits a comb for the downbeat, passing intermediate results between its steps in one
 * stBarAnalysis.
 */
#include "beat_engine/CDownbeat.h"

#include "beat_engine/CBassIntensity.h"
#include "beat_engine/CChroma.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Five-tap weights of one comb tooth, applied around each comb slot in bestMeterMatch and peaking
// at the centre slot.
constexpr float kToothWeights[5] = { 0.25f, 0.75f, 1.0f, 0.74999994f, 0.24999982f };

int clampIndex(int i, int count)
{
    return std::min(std::max(i, 0), count - 1);
}
}

int CDownbeat::CreateInstance(CDownbeat*& out, int sampleRate, int numChannels, int mode)
{
    return kaDENZ::createForStream(out, sampleRate, numChannels, [&] {
        std::unique_ptr<CDownbeat> downbeat(new CDownbeat(sampleRate, numChannels, mode));
        downbeat->create();
        return downbeat;
    });
}

int CDownbeat::DestroyInstance(CDownbeat*& downbeat)
{
    return tezDestroyInstance(downbeat, kaDENZ::kInvalidParamError);
}

CDownbeat::CDownbeat(int sampleRate, int numChannels, int mode)
    : m_iSampleRate(sampleRate), m_iNumChannels(numChannels), m_iMode(mode)
{
    tezVecLibDispatcher(-1);
}

void CDownbeat::create()
{
    // Per-onset arrays start with room for 2048 onsets and grow in SetOnsetMarks. The grid, lag
    // and mono arrays have the fixed size kWorkLength, which bounds the grid length, the lag count
    // and each Analyse call.
    m_aiOnsets.allocate(2048);
    m_afBassValues.allocate(2048);
    m_afChromaValues.allocate(2048);
    m_afCombined.allocate(kWorkLength);
    m_afEnhanced.allocate(kWorkLength);
    m_afChromaGrid.allocate(kWorkLength);
    m_afBassGrid.allocate(kWorkLength);
    m_afChromaPeriodicity.allocate(kWorkLength);
    m_afBassPeriodicity.allocate(kWorkLength);
    m_afPeriodicity.allocate(kWorkLength);
    m_afMono.allocate(kWorkLength);
    // Both analysers are owned here and deleted in the destructor.
    m_pChroma = new CChroma(m_iSampleRate, m_iNumChannels);
    m_pBass = new CBassIntensity(m_iSampleRate, m_iNumChannels, 100.0f, 0.08f);
}

CDownbeat::~CDownbeat()
{
    delete m_pChroma;
    delete m_pBass;
}

int CDownbeat::SetParam(Parameters_t param, float value)
{
    // Only the feature weight exists. It is the bass share, chroma gets 1 - value, and the negated
    // range test also rejects NaN.
    if (param != kFeatureWeight || ! (value >= 0.0f && value <= 1.0f))
        return kaDENZ::kInvalidParamError;
    m_fFeatureWeight = value;
    return kaDENZ::kNoError;
}

void CDownbeat::clearState()
{
    m_afBassValues.clear();
    m_afChromaValues.clear();
    std::fill(std::begin(m_afPreviousProfile), std::end(m_afPreviousProfile), 0.0f);
    m_iStart = m_iLength = 0;
    m_iFirstIdx = m_iLastIdx = 0;
    m_iSegment = 0;
    m_iFedUntil = 0;
    m_fStep = 0.0f;
    m_iGridLength = m_iMinLag = m_iMaxLag = 0;
    m_bBoundsSet = m_bUsable = m_bComplete = m_bResultReady = false;
    m_Result = {};
    m_pChroma->Reset();
    m_pBass->Reset();
}

int CDownbeat::SetOnsetMarks(const stBeatInfoEntry* marks, int numMarks)
{
    if (marks == nullptr || numMarks < 0)
        return kaDENZ::kInvalidParamError;
    // An empty list keeps the marks and state already set.
    if (numMarks == 0)
        return kaDENZ::kNoError;
    try
    {
        // Arrays only grow. A failed allocation leaves no onsets set, so SetAnalysisBounds then
        // reports not ready.
        if (numMarks > m_aiOnsets.size())
        {
            m_aiOnsets.allocate(numMarks);
            m_afBassValues.allocate(numMarks);
            m_afChromaValues.allocate(numMarks);
        }
    }
    catch (const std::bad_alloc&)
    {
        m_iNumOnsets = 0;
        m_bOnsetsSet = false;
        return kaDENZ::kMemError;
    }
    // Positions must be ascending, because SetAnalysisBounds searches them with binary searches.
    for (int i = 0; i < numMarks; ++i)
        m_aiOnsets[i] = marks[i].iPosition;
    m_iNumOnsets = numMarks;
    // Earlier bounds and results no longer match the new marks, so they are cleared.
    clearState();
    m_bOnsetsSet = true;
    return kaDENZ::kNoError;
}

int CDownbeat::SetAnalysisBounds(int start, int length)
{
    if (! m_bOnsetsSet)
        return kaDENZ::kNotReadyError;
    if (start < 0 || length < 0)
        return kaDENZ::kInvalidParamError;
    // A zero length changes nothing, not even earlier bounds.
    if (length == 0)
        return kaDENZ::kNoError;
    clearState();
    m_iStart = start;
    m_iLength = length;
    // Analyse takes its first sample to lie at start and advances m_iFedUntil by each sample it
    // uses.
    m_iFedUntil = start;
    const long long end = (long long) start + length;
    const int* onsets = m_aiOnsets.data();
    // Finds the first onset strictly after start and the last onset strictly before start +
    // length. Onsets 0, 1000, 2000, 3000 and 4000 with start 500 and length 3000 give indices 1
    // and 3, that is, segments 1000-2000 and 2000-3000.
    m_iFirstIdx = (int) (std::upper_bound(onsets, onsets + m_iNumOnsets, start) - onsets);
    m_iLastIdx = std::max(m_iFirstIdx, (int) (std::lower_bound(onsets, onsets + m_iNumOnsets, end) - onsets) - 1);
    m_iSegment = m_iFirstIdx;
    m_bBoundsSet = true;
    // Fewer than two onset intervals say nothing about a period.
    m_bUsable = m_iLastIdx < m_iNumOnsets && m_iLastIdx - m_iFirstIdx >= 2;
    if (! m_bUsable)
        return kaDENZ::kNoError;
    m_pBass->SetSegment(onsets, m_iFirstIdx, m_iLastIdx, m_afBassValues.data());
    estimateTatumPeriod();
    return kaDENZ::kNoError;
}

void CDownbeat::estimateTatumPeriod()
{
    const float fs = (float) m_iSampleRate;
    const int* onsets = m_aiOnsets.data();
    float shortest = 0.0f, longest = 0.0f;
    int numIntervals = 0;
    for (int i = m_iFirstIdx; i < m_iLastIdx; ++i)
    {
        const float interval = (float) (onsets[i + 1] - onsets[i]);
        // Only intervals between 10 ms and 1000 s are counted.
        if (interval < 0.01f * fs || interval > 1000.0f * fs)
            continue;
        shortest = numIntervals == 0 ? interval : std::min(shortest, interval);
        longest = numIntervals == 0 ? interval : std::max(longest, interval);
        ++numIntervals;
    }
    if (numIntervals == 0)
    {
        m_bUsable = false;
        return;
    }

    float step = longest;
    if (longest > shortest)
    {
        // Histogram of intervals in bins of about 1 ms. numBins rounds (longest - shortest) / 1 ms
        // up unless the fraction is under 0.01, and binWidth then spreads the range exactly over
        // the bins.
        const int numBins = std::max(1, (int) ((longest - shortest) / (0.001f * fs) + 0.99f));
        const float binWidth = (longest - shortest) / (float) numBins;
        std::vector<int> histogram((size_t) numBins, 0);
        auto binOf = [&](float value) { return (int) std::floor((value - shortest) / binWidth); };
        for (int i = m_iFirstIdx; i < m_iLastIdx; ++i)
        {
            const float interval = (float) (onsets[i + 1] - onsets[i]);
            if (interval < 0.01f * fs || interval > 1000.0f * fs)
                continue;
            // The longest interval would land one past the last bin, so the index is capped.
            ++histogram[(size_t) std::min(numBins - 1, binOf(interval))];
        }
        int fullest = 0;
        // Ties go to the later bin, that is, the longer interval.
        for (int i = 1; i < numBins; ++i)
            if (histogram[(size_t) i] >= histogram[(size_t) fullest])
                fullest = i;
        const int fullestCount = histogram[(size_t) fullest];
        const float unit = shortest + (float) fullest * binWidth;
        step = unit;
        // The smallest subdivision of the commonest interval that also occurs often.
        for (int k = 2; k <= 16; ++k)
        {
            // A later k replaces an earlier find, so the last k whose neighbourhood of +-2 bins
            // holds a count of at least a third of the fullest wins. Within a neighbourhood, a
            // later bin replaces an earlier one only when its count reaches the centre bin's. The
            // loop stops once unit / k falls below the shortest interval.
            const int centre = binOf(unit / (float) k);
            if (centre < 0)
                break;
            bool found = false;
            for (int bin = std::max(0, centre - 2); bin <= centre + 2 && bin < numBins; ++bin)
            {
                const int count = histogram[(size_t) bin];
                const int centreCount = centre < numBins ? histogram[(size_t) centre] : 0;
                if (3 * count >= fullestCount && (! found || count >= centreCount))
                {
                    step = shortest + (float) bin * binWidth;
                    found = true;
                }
            }
        }
    }
    else if (longest <= 1.0f)
    {
        // When all intervals are equal, the step stays at that interval; only an interval of at
        // most one sample falls back to fs / 32.
        step = fs / 32.0f;
    }
    // Halving keeps a slot no longer than fs / 32 samples (1378.125 at 44100 Hz); an even
    // 11025-sample interval ends at 1378.125.
    while (step > fs / 32.0f)
        step *= 0.5f;
    step = std::max(step, 1.0f);

    const float span = (float) (onsets[m_iLastIdx] - onsets[m_iFirstIdx]);
    // The grid and the lags must fit the work arrays.
    while (std::ceil(span / step) + 1.0f > (float) kWorkLength)
        step *= 2.0f;
    m_fStep = step;
    m_iGridLength = (int) std::ceil(span / step) + 1;
    // Lags cover 0.75 s to 4 s in slots, less one: with the 1378.125 step at 44100 Hz that is lags
    // 23 to 127, 105 in all. The maximum is also capped so the lag count fits kWorkLength.
    m_iMinLag = (int) (0.75f * fs / step + 0.5f) - 1;
    m_iMaxLag = std::min((int) (4.0f * fs / step + 0.5f) - 1, m_iMinLag + kWorkLength - 1);
    // A step grown by the doubling above can push the lag range below one slot, and the window is
    // then unusable.
    if (m_iMinLag < 1 || m_iMaxLag < m_iMinLag)
        m_bUsable = false;
}

void CDownbeat::finishSegment()
{
    float profile[12];
    m_pChroma->GetResults(profile);
    float sum = 0.0f;
    for (int q = 0; q < 12; ++q)
    {
        // The change is the RMS difference between this segment's profile and the previous one;
        // the previous profile is all zeros after clearState.
        const float difference = profile[q] - m_afPreviousProfile[q];
        sum += difference * difference;
        m_afPreviousProfile[q] = profile[q];
    }
    const float change = std::sqrt(sum / 12.0f);
    // In the other mode, the change is stored at the onset that ends the segment.
    if (m_iMode == kModeBarAligned)
        // The harmony that differs starts with this segment; the window's first segment has
        // nothing before it to differ from.
        m_afChromaValues[m_iSegment] = m_iSegment > m_iFirstIdx ? change : 0.0f;
    else
        m_afChromaValues[m_iSegment + 1] = change;
    ++m_iSegment;
}

void CDownbeat::feedSegments(const float* mono, int numSamples, int startPosition)
{
    // Bass receives every sample of the window whenever its weight is above 0; at weight 1, chroma
    // is skipped entirely.
    if (m_fFeatureWeight > 0.0f)
        m_pBass->Process(mono, numSamples, startPosition);
    if (! (m_fFeatureWeight < 1.0f))
        return;
    const int* onsets = m_aiOnsets.data();
    const int end = startPosition + numSamples;
    int position = startPosition;
    // Walks the chunk through the onset segments. Samples before the current segment's start are
    // skipped, a segment already passed is finished, and otherwise samples up to the segment's end
    // or the chunk's end go to the chroma analyser.
    while (position < end && m_iSegment < m_iLastIdx)
    {
        const int segmentStart = onsets[m_iSegment];
        const int segmentEnd = onsets[m_iSegment + 1];
        if (position < segmentStart)
        {
            position = std::min(end, segmentStart);
            continue;
        }
        if (position >= segmentEnd)
        {
            finishSegment();
            continue;
        }
        const int runEnd = std::min(end, segmentEnd);
        m_pChroma->Process(mono + (position - startPosition), runEnd - position);
        position = runEnd;
        // Finishing a segment as soon as its end is reached makes each chroma GetResults cover
        // exactly one segment; the leftover partial frame is dropped there.
        if (position == segmentEnd)
            finishSegment();
    }
}

int CDownbeat::Analyse(const float* const* channels, int numFrames)
{
    if (! m_bBoundsSet)
        return kaDENZ::kNotReadyError;
    // An unusable window, or one already fed, turns further calls into no-ops.
    if (! m_bUsable || m_bComplete)
        return kaDENZ::kNoError;
    // numFrames is capped by the kWorkLength-sample mono buffer.
    if (channels == nullptr || numFrames > kWorkLength)
        return kaDENZ::kInvalidParamError;
    for (int c = 0; c < m_iNumChannels; ++c)
        if (channels[c] == nullptr)
            return kaDENZ::kInvalidParamError;
    if (numFrames <= 0)
        return kaDENZ::kNoError;

    const long long windowEnd = (long long) m_iStart + m_iLength;
    // Samples past the window end are ignored; once the window is complete, later calls return at
    // once.
    const int usable = (int) std::min<long long>(numFrames, windowEnd - m_iFedUntil);
    float* mono = m_afMono.data();
    const float numChannels = (float) m_iNumChannels;
    for (int i = 0; i < usable; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < m_iNumChannels; ++c)
            sum += channels[c][i];
        mono[i] = sum / numChannels;
    }
    feedSegments(mono, usable, m_iFedUntil);
    m_iFedUntil += usable;
    if (m_iFedUntil >= windowEnd)
    {
        m_bComplete = true;
        // Any segment still open is finished here, so each onset up to the last one gets a chroma
        // value.
        if (m_fFeatureWeight < 1.0f)
            while (m_iSegment < m_iLastIdx)
                finishSegment();
    }
    return kaDENZ::kNoError;
}

bool CDownbeat::mapToTatumTime(const float* onsetValues, float* grid) const
{
    const int n = m_iGridLength;
    std::fill(grid, grid + n, 0.0f);
    const int* onsets = m_aiOnsets.data();
    const int first = onsets[m_iFirstIdx];
    // An onset's slot is its distance from the first onset in steps, rounded and clamped to the
    // grid.
    auto slotOf = [&](int i) { return clampIndex((int) std::lround((float) (onsets[i] - first) / m_fStep), n); };
    for (int i = m_iFirstIdx; i <= m_iLastIdx; ++i)
    {
        const int slot = slotOf(i);
        const float value = onsetValues[i];
        // When onsets share a slot, the larger value is kept.
        grid[slot] = std::max(grid[slot], value);
        // Falls linearly to 0 at the midpoints towards the neighbouring onsets.
        if (i > m_iFirstIdx)
        {
            const float half = (float) (slot - slotOf(i - 1)) * 0.5f;
            // With a neighbour 8 slots away, half is 4, and a value of 1 leaves 0.75, 0.5 and 0.25
            // on the three slots toward it.
            for (int s = slot - 1; half > 0.0f && (float) (slot - s) < half; --s)
                grid[s] = std::max(grid[s], value * (1.0f - (float) (slot - s) / half));
        }
        if (i < m_iLastIdx)
        {
            const float half = (float) (slotOf(i + 1) - slot) * 0.5f;
            for (int s = slot + 1; half > 0.0f && (float) (s - slot) < half; ++s)
                grid[s] = std::max(grid[s], value * (1.0f - (float) (s - slot) / half));
        }
    }
    float largest = 0.0f;
    int largestIdx = 0;
    tezfRealFindMax(grid, &largest, &largestIdx, n);
    // Negated so NaN fails too; a feature with no positive value is reported unused and is not
    // scaled.
    if (! (largest > 0.0f))
        return false;
    // Grid values start at 0 and only rise through max, so after this scaling they lie in 0..1.
    tezfRealMulC_I(grid, 1.0f / largest, n);
    return true;
}

void CDownbeat::computePeriodicity(const float* grid, float* periodicity) const
{
    const int n = m_iGridLength;
    // For each lag, the mean of 1 - |difference| between the grid and its copy shifted by that
    // lag, over their overlap; 1 means an exact match. Results are stored at lag - m_iMinLag, and
    // a lag as long as the grid scores 0.
    for (int lag = m_iMinLag; lag <= m_iMaxLag; ++lag)
    {
        float sum = 0.0f;
        const int terms = n - lag;
        for (int k = 0; k < terms; ++k)
            sum += 1.0f - std::fabs(grid[k] - grid[k + lag]);
        periodicity[lag - m_iMinLag] = terms > 0 ? sum / (float) terms : 0.0f;
    }
}

int CDownbeat::bestMeterMatch(const float* grid, int combPeriod, float& phaseScore, int& toothSlot) const
{
    if (combPeriod < 1)
        return kaDENZ::kNoMeterFoundError;
    const int n = m_iGridLength;
    const float lowestSlot = 0.1f * (float) n;
    const float highestSlot = 0.9f * (float) n;
    float bestScore = -1.0f;
    toothSlot = 0;
    // Tries every phase of the comb; the first phase with the highest score wins.
    for (int phase = 0; phase < combPeriod; ++phase)
    {
        float sum = 0.0f;
        int counted = 0;
        float strongest = -1.0f;
        int strongestSlot = -1;
        for (int slot = phase; slot < n; slot += combPeriod)
        {
            // Slots within three of either end are skipped so the five-tap tooth stays inside the
            // grid. Leading empty slots are also skipped, so silence before the first onset does
            // not lower a phase's score.
            if (slot < 3 || slot > n - 3)
                continue;
            if (counted == 0 && grid[slot] == 0.0f)
                continue;
            float tooth = 0.0f;
            for (int j = 0; j < 5; ++j)
                tooth += kToothWeights[j] * grid[slot - 2 + j];
            sum += tooth;
            ++counted;
            // The reported tooth is the strongest one in the middle 80% of the grid, or slot 0
            // when none falls there.
            if ((float) slot >= lowestSlot && (float) slot <= highestSlot && tooth > strongest)
            {
                strongest = tooth;
                strongestSlot = slot;
            }
        }
        // The counted + 1 in the divisor keeps a phase with no teeth at 0; the result is capped at
        // 1 below.
        const float score = sum / (2.25f * (float) (counted + 1));
        if (score > bestScore)
        {
            bestScore = score;
            toothSlot = strongestSlot >= 0 ? strongestSlot : 0;
        }
    }
    phaseScore = std::min(1.0f, bestScore);
    return kaDENZ::kNoError;
}

int CDownbeat::Process()
{
    if (! m_bBoundsSet || ! m_bUsable || ! m_bComplete)
        return kaDENZ::kNotReadyError;

    // Each step fills fields of bar that the next step reads, so the order cannot change.
    stBarAnalysis bar;
    bar.iNumLags = m_iMaxLag - m_iMinLag + 1;
    if (! featurePeriodicities(bar))
        return kaDENZ::kNoMeterFoundError;
    combinePeriodicities(bar);
    enhancePeriodicity(bar);
    findBarLag(bar);
    countMeter(bar);
    float phaseScore = 0.0f;
    int toothSlot = 0;
    const int status = findPhase(bar, phaseScore, toothSlot);
    if (status != kaDENZ::kNoError)
        return status;

    m_Result.iBarPeriod = bar.iBarPeriod;
    m_Result.fPeriodScore = bar.fPeriodScore;
    // The tooth slot becomes samples, offset by the window's first onset: slot 10 with a step of
    // 1378.125 gives sample 13781 after that onset.
    m_Result.iDownbeatPos = (int) ((float) toothSlot * m_fStep + 0.5f) + m_aiOnsets[m_iFirstIdx];
    m_Result.fPhaseScore = phaseScore;
    m_Result.iMeter = bar.iMeter;
    m_Result.iMainPeriod = bar.iMainPeriod;
    m_bResultReady = true;
    return kaDENZ::kNoError;
}

bool CDownbeat::featurePeriodicities(stBarAnalysis& bar)
{
    const int numLags = bar.iNumLags;
    bar.fChromaWeight = 1.0f - m_fFeatureWeight;
    bar.fBassWeight = m_fFeatureWeight;
    bar.bChromaUsed = bar.fChromaWeight > 0.0f && mapToTatumTime(m_afChromaValues.data(), m_afChromaGrid.data());
    bar.bBassUsed = bar.fBassWeight > 0.0f && mapToTatumTime(m_afBassValues.data(), m_afBassGrid.data());
    // A silent feature gives its weight to the other one.
    if (! bar.bChromaUsed && ! bar.bBassUsed)
        return false;
    if (! bar.bChromaUsed)
    {
        bar.fChromaWeight = 0.0f;
        bar.fBassWeight = 1.0f;
        // The unused feature's grid and periodicity are zeroed because later steps mix all four
        // arrays.
        std::fill(m_afChromaGrid.begin(), m_afChromaGrid.begin() + m_iGridLength, 0.0f);
        std::fill(m_afChromaPeriodicity.begin(), m_afChromaPeriodicity.begin() + numLags, 0.0f);
    }
    else
    {
        computePeriodicity(m_afChromaGrid.data(), m_afChromaPeriodicity.data());
    }
    if (! bar.bBassUsed)
    {
        bar.fBassWeight = 0.0f;
        bar.fChromaWeight = 1.0f;
        std::fill(m_afBassGrid.begin(), m_afBassGrid.begin() + m_iGridLength, 0.0f);
        std::fill(m_afBassPeriodicity.begin(), m_afBassPeriodicity.begin() + numLags, 0.0f);
    }
    else
    {
        computePeriodicity(m_afBassGrid.data(), m_afBassPeriodicity.data());
    }
    return true;
}

void CDownbeat::combinePeriodicities(stBarAnalysis& bar)
{
    const int numLags = bar.iNumLags;
    float* combined = m_afPeriodicity.data();
    for (int i = 0; i < numLags; ++i)
        combined[i] = bar.fChromaWeight * m_afChromaPeriodicity[i] + bar.fBassWeight * m_afBassPeriodicity[i];
    float largestCombined = 0.0f;
    int largestLag = 0;
    // The first lag seeds the maximum, so an all-zero curve gives index 0, and later equal values
    // never replace it.
    for (int i = 0; i < numLags; ++i)
        if (combined[i] > largestCombined || i == 0)
        {
            largestCombined = combined[i];
            largestLag = i;
        }
    bar.iLargestLag = largestLag;
    // Half the largest value becomes the period score when findBarLag finds no peak.
    bar.fHalfLargest = 0.5f * largestCombined;
}

void CDownbeat::enhancePeriodicity(stBarAnalysis& bar)
{
    // Each lag is enhanced by its half or double lag.
    const int numLags = bar.iNumLags;
    const float* combined = m_afPeriodicity.data();
    float* enhanced = m_afEnhanced.data();
    for (int i = 0; i < numLags; ++i)
    {
        const int lag = i + m_iMinLag;
        // The half lag is lag / 2 rounded, valid when not below m_iMinLag; the double lag is valid
        // inside the range. With lags 23..127, lag 50 uses the larger of lags 25 and 100, while
        // lag 23 has only its double, 46.
        const int halfIdx = (int) ((float) lag * 0.5f + 0.5f) - m_iMinLag;
        const int doubleIdx = 2 * lag - m_iMinLag;
        const bool halfValid = halfIdx >= 0;
        const bool doubleValid = doubleIdx < numLags;
        float related = 0.0f;
        if (halfValid && doubleValid)
            related = std::max(combined[halfIdx], combined[doubleIdx]);
        else if (doubleValid)
            related = combined[doubleIdx];
        else if (halfValid)
            related = combined[halfIdx];
        enhanced[i] = combined[i] + 0.5f * related;
    }
    // The smallest enhanced value is the baseline from which countMeter measures peak heights.
    float smallestEnhanced = enhanced[0];
    for (int i = 1; i < numLags; ++i)
        smallestEnhanced = std::min(smallestEnhanced, enhanced[i]);
    bar.fSmallestEnhanced = smallestEnhanced;
}

void CDownbeat::findBarLag(stBarAnalysis& bar)
{
    const int numLags = bar.iNumLags;
    const float* enhanced = m_afEnhanced.data();
    int mainPeak = -1;
    float mainPeakValue = 0.0f;
    // The main peak is the highest interior point not below either neighbour; equal heights keep
    // the earlier lag.
    for (int i = 1; i < numLags - 1; ++i)
        if (enhanced[i] >= enhanced[i - 1] && enhanced[i] >= enhanced[i + 1]
            && (mainPeak < 0 || enhanced[i] > mainPeakValue))
        {
            mainPeak = i;
            mainPeakValue = enhanced[i];
        }
    // Without any such point, the largest combined lag is used and the period score falls back to
    // half the largest combined value.
    if (mainPeak < 0)
    {
        mainPeak = bar.iLargestLag;
        mainPeakValue = 0.0f;
    }

    // The bar's partner peak: the double lag, or the half lag when that is stronger.
    const int doubleIdx = (int) ((float) (2 * (mainPeak + m_iMinLag) - m_iMinLag) + 0.5f);
    // With lags starting at 23 and a main peak at index 25 (lag 48), the double is index 73 and
    // the half is index 1.
    const int halfIdx = (int) ((float) (mainPeak + m_iMinLag) * 0.5f - (float) m_iMinLag + 0.5f);
    int partner = doubleIdx;
    if (doubleIdx > numLags - 1 || (halfIdx > 0 && enhanced[halfIdx] > enhanced[doubleIdx]))
        partner = halfIdx;
    partner = clampIndex(partner, numLags);
    // iLow and iSpan mark the stretch of lags that countMeter divides.
    bar.iLow = std::min(mainPeak, partner);
    bar.iSpan = std::abs(mainPeak - partner);

    bar.iBarLagIdx = mainPeakValue > 0.0f ? mainPeak : bar.iLargestLag;
    bar.iBarLag = bar.iBarLagIdx + m_iMinLag;
    // The bar lag in slots times the step gives the period in samples.
    bar.iBarPeriod = (int) ((float) bar.iBarLag * m_fStep + 0.5f);
    bar.iMainPeriod = bar.iBarPeriod;
    if (m_iMode == kModeBarAligned)
    {
        // The meter counts peaks over the span between the main peak and its partner, so the
        // bar is that span: the main lag itself, or half of it when the partner is the half lag.
        const float mainLag = refinedPeak(enhanced, bar.iBarLagIdx, numLags) + (float) m_iMinLag;
        const float barSlots = bar.iSpan > 0 && partner < mainPeak ? 0.5f * mainLag : mainLag;
        bar.iMainPeriod = (int) (mainLag * m_fStep + 0.5f);
        bar.iBarPeriod = (int) (barSlots * m_fStep + 0.5f);
        bar.iBarLag = std::max(1, (int) (barSlots + 0.5f));
    }
    bar.fPeriodScore = mainPeakValue > 0.0f ? mainPeakValue : bar.fHalfLargest;
}

void CDownbeat::countMeter(stBarAnalysis& bar) const
{
    const int numLags = bar.iNumLags;
    const int low = bar.iLow;
    const int span = bar.iSpan;
    const float* combined = m_afPeriodicity.data();
    const float* enhanced = m_afEnhanced.data();
    int meter = 1;
    float bestMeterScore = 0.0f;
    // Tries meters 2 to 8 by splitting the span into m parts and testing each inner split point
    // for a peak in either curve. Each peak adds its height above the smallest enhanced value plus
    // 1, and the sum is divided by m. Only a strictly better score wins, so ties keep the smaller
    // meter, and the meter stays 1 when the span is 0 or no point is a peak.
    for (int m = 2; m <= 8 && span > 0; ++m)
    {
        const float step = (float) span / (float) m;
        // Neighbour distance for the peak test: a span of 24 gives 1 for m = 4 and 3 for m = 2.
        const int half = (int) std::max(2.0f, 0.5f * step + 0.5f) / 2;
        float sum = 0.0f;
        for (int k = 1; k < m; ++k)
        {
            const int t = (int) ((float) k * step + 0.5f);
            const int idx = clampIndex(low + t, numLags);
            const int previous = clampIndex(idx - half, numLags);
            // The right neighbour wraps around within the span.
            const int next = clampIndex(low + (t + half) % span, numLags);
            const bool peakInEnhanced = enhanced[idx] > enhanced[previous] && enhanced[idx] > enhanced[next];
            const bool peakInCombined = combined[idx] > combined[previous] && combined[idx] > combined[next];
            if (peakInEnhanced || peakInCombined)
                sum += enhanced[idx] - bar.fSmallestEnhanced + 1.0f;
        }
        const float score = sum / (float) m;
        if (score > bestMeterScore)
        {
            bestMeterScore = score;
            meter = m;
        }
    }
    bar.iMeter = meter;
}

int CDownbeat::findPhase(const stBarAnalysis& bar, float& phaseScore, int& toothSlot)
{
    // Phase on the mixed features; equal weights when neither periodicity stands out.
    const int numLags = bar.iNumLags;
    // How far the periodicity at the bar lag lies above its mean, in standard deviations; 0 when
    // it is below the mean or the curve is flat.
    auto standardised = [&](const float* periodicity) {
        if (numLags < 2)
            return 0.0f;
        float mean = 0.0f, deviation = 0.0f;
        tezfRealCalcMean(periodicity, &mean, numLags);
        tezfRealCalcStd(periodicity, &deviation, numLags);
        if (! (deviation > 0.0f))
            return 0.0f;
        return std::max(0.0f, (periodicity[bar.iBarLagIdx] - mean) / deviation);
    };
    float phaseChromaWeight = bar.fChromaWeight;
    float phaseBassWeight = bar.fBassWeight;
    if (bar.bChromaUsed && bar.bBassUsed
        && standardised(m_afChromaPeriodicity.data()) + standardised(m_afBassPeriodicity.data()) == 0.0f)
    {
        phaseChromaWeight = 0.5f;
        phaseBassWeight = 0.5f;
    }
    float* mixed = m_afCombined.data();
    for (int s = 0; s < m_iGridLength; ++s)
        mixed[s] = phaseChromaWeight * m_afChromaGrid[s] + phaseBassWeight * m_afBassGrid[s];

    // The comb spans one bar lag in bar-aligned mode and two bar lags otherwise.
    const int combPeriod = m_iMode == kModeBarAligned ? bar.iBarLag : 2 * bar.iBarLag;
    return bestMeterMatch(mixed, combPeriod, phaseScore, toothSlot);
}

float CDownbeat::refinedPeak(const float* values, int index, int numLags) const
{
    // Parabolic interpolation through the peak and its neighbours, used only at interior points
    // that are strictly concave, with the shift clamped to half a lag. Values 0.5, 1 and 0.7 give
    // a curvature of -0.8 and a shift of 0.125 toward the larger right neighbour.
    if (index < 1 || index >= numLags - 1)
        return (float) index;
    const float left = values[index - 1], centre = values[index], right = values[index + 1];
    const float curvature = left - 2.0f * centre + right;
    if (! (curvature < 0.0f))
        return (float) index;
    const float shift = 0.5f * (left - right) / curvature;
    return (float) index + std::min(0.5f, std::max(-0.5f, shift));
}

int CDownbeat::GetResults(stDownbeatResult* out) const
{
    // Only a successful Process sets the result, and clearState withdraws it.
    if (! m_bResultReady)
        return kaDENZ::kNotReadyError;
    if (out == nullptr)
        return kaDENZ::kInvalidParamError;
    *out = m_Result;
    return kaDENZ::kNoError;
}

int CDownbeat::Reset()
{
    // Keeps the onset marks but clears the bounds, so SetAnalysisBounds is needed again before
    // Analyse; before any marks are set it does nothing.
    if (m_bOnsetsSet)
        clearState();
    return kaDENZ::kNoError;
}
