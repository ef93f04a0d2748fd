/*
 * Mixes the input to mono into a buffer of N + 32768 samples and analyses one frame every N/8
 * samples. takeFrame copies and de-means the frame and logs its peak amplitude, and the FFT
 * magnitudes, kept as a ring of three spectra, feed getGotoDistance per band. detectInBands then
 * smooths each band's value and keeps a running mean, and pickPeak judges the value half a mean
 * length back. Accepted onsets reach the marks through addOnset, merged live in mode 1.
 * FinishProcessing pads with zeros so delayed peaks get judged, then in mode 0 thins and
 * normalises the marks.
 */
#include "beat_engine/COnsetTrackingIntern.h"

#include "beat_engine/kaDENZErrors.h"
#include "dsp/CtezfFFT_If.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kThresholdFactor = 1.28f;
constexpr float kEnergyRatioLimit = 4.0f;

// 44100 Hz gets N = 2048, so the hop is 256 and the bins are about 21 Hz wide; rates above 48000
// get 4096.
int frameLengthFor(int sampleRate)
{
    if (sampleRate < 12000)
        return 512;
    if (sampleRate < 24000)
        return 1024;
    if (sampleRate <= 48000)
        return 2048;
    return 4096;
}

// Weight of tap i of n is sin²((i+1)π/(n+1)); it rises to 1 at the centre and falls back, and it
// is never exactly 0 at the ends.
float sineSquared(int i, int n)
{
    const float s = std::sin((float) (i + 1) * kPi / (float) (n + 1));
    return s * s;
}
}

int COnsetTrackingIntern::CreateInstance(COnsetTracking*& out, int sampleRate, int numChannels, int mode, int numBands,
                                         const int* edgesHz, int periodMs)
{
    // The callback throws std::invalid_argument for a bad mode, band count, edge list or period,
    // and returns the tracker only after create has finished.
    return kaDENZ::createForStream(out, sampleRate, numChannels, [&] {
        // Band count 0 (an automatic split) is not offered.
        if ((mode != 0 && mode != 1) || numBands < 1 || numBands > 10 || (numBands > 1 && edgesHz == nullptr)
            || periodMs < 0)
            throw std::invalid_argument("mode, numBands, edgesHz or periodMs");
        std::unique_ptr<COnsetTrackingIntern> tracker(
            new COnsetTrackingIntern(sampleRate, numChannels, mode, numBands));
        tracker->create(edgesHz, periodMs);
        return tracker;
    });
}

COnsetTrackingIntern::COnsetTrackingIntern(int sampleRate, int numChannels, int mode, int numBands)
    : m_iSampleRate(sampleRate), m_iNumChannels(numChannels), m_iMode(mode), m_iNumBands(numBands)
{
    tezVecLibDispatcher(-1);
    const int fs = sampleRate;
    m_iFrameLength = frameLengthFor(fs);
    m_iHopSize = m_iFrameLength / 8;
    // At 44100 Hz these give a merge distance of 2205 samples, A = 2205/256 = 8 frames, O = 66 + 1
    // = 67, S = 16 taps and W = 20 frames; every division truncates toward zero.
    m_iMergeDistance = (int) ((float) fs * 50.0f / 1000.0f);
    m_iAmplitudeWindow = m_iMergeDistance / m_iHopSize;
    m_iMeanLength = (int) ((float) fs * 384.0f / ((float) m_iHopSize * 1000.0f)) + 1;
    m_iSmoothingTaps = (int) ((float) fs * 96.0f / ((float) m_iHopSize * 1000.0f));
    m_iSuppressionWindow = (int) ((float) fs * 120.0f / ((float) m_iHopSize * 1000.0f));
}

void COnsetTrackingIntern::create(const int* edgesHz, int periodMs)
{
    const int n = m_iFrameLength;
    const int numBins = n / 2;
    // Initial room is 8192 marks; a failure is thrown as bad_alloc like any other allocation
    // failure.
    if (m_Marks.GenerateInitialBuffers(8192) != kaDENZ::kNoError)
        throw std::bad_alloc();
    // The 64-bit product keeps a long period times the rate from overflowing int before the
    // division; 6000 ms at 44100 Hz gives 264600 samples.
    m_iRenormalisationSamples = (int) ((long long) (periodMs == 0 ? 6000 : periodMs) * m_iSampleRate / 1000);

    // N + kMaxBlock leaves room for a whole block part after the fewer than N samples the frame
    // loop leaves behind.
    m_afInput.allocate(n + kMaxBlock);
    m_afFrame.allocate(n);
    m_afSpectrumTwoAgo.allocate(numBins);
    m_afSpectrumPrevious.allocate(numBins);
    m_afSpectrumCurrent.allocate(numBins);
    m_afRises.allocate(numBins);
    // The amplitude history spans A frames plus the O/2 frames by which peak picking lags, so its
    // oldest A entries line up with the frame being judged (8 + 33 = 41 at 44100 Hz).
    const int historyLength = m_iAmplitudeWindow + m_iMeanLength / 2;
    m_afAmplitudes.allocate(historyLength);
    m_aiAmplitudePositions.allocate(historyLength);

    // Suppression weight by frame distance: 1 for the first half of W, then the falling half of
    // the sine-squared window. A nearby onset must beat the last one outright, while a farther one
    // only has to beat a fraction of it.
    const int w = m_iSuppressionWindow;
    m_afSuppression.allocate(std::max(1, w));
    for (int k = 0; k < w; ++k)
        m_afSuppression[k] = k < w / 2 ? 1.0f : sineSquared(k, w);

    // With zero taps the smoother gets a single tap of 1.
    std::vector<float> smoothing((size_t) std::max(1, m_iSmoothingTaps), 1.0f);
    for (int i = 0; i < m_iSmoothingTaps; ++i)
        smoothing[(size_t) i] = sineSquared(i, m_iSmoothingTaps);

    // The bin width is whole Hz (21 at 44100/2048), so a 200 Hz edge maps to bin 9. Edges are
    // clamped to the spectrum, and a band whose end falls below its start becomes empty, which
    // detectInBands scores as 0.
    const int binWidth = std::max(1, m_iSampleRate / n);
    for (int b = 0; b < m_iNumBands; ++b)
    {
        Band& band = m_aBands[b];
        band.firstBin = b == 0 ? 0 : std::min(numBins, std::max(0, edgesHz[b - 1] / binWidth));
        band.endBin = b == m_iNumBands - 1 ? numBins : std::min(numBins, std::max(0, edgesHz[b] / binWidth));
        band.endBin = std::max(band.endBin, band.firstBin);
        band.afHistory.allocate(m_iMeanLength);
        if (tezCreateInto(band.pSmoother, &tezOnsetTracking::CFIRFilter::CreateInstance, smoothing.data(),
                          (int) smoothing.size())
            != kaDENZ::kNoError)
            throw std::bad_alloc();
    }
    if (tezCreateInto(m_pFFT, tezfFFTCreateInstance, n, 1, kFftWindowBlackman) != 0 || m_pFFT == nullptr)
        throw std::bad_alloc();
}

COnsetTrackingIntern::~COnsetTrackingIntern() = default;

void COnsetTrackingIntern::appendMono(const float* const* channels, int offset, int numFrames)
{
    // Writes after the buffered samples; Process has already called makeRoom so the part fits.
    float* target = m_afInput.data() + m_iReadPos + m_iFill;
    const float numChannels = (float) m_iNumChannels;
    for (int i = 0; i < numFrames; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < m_iNumChannels; ++c)
            sum += channels[c][offset + i];
        target[i] = sum / numChannels;
    }
    m_iFill += numFrames;
}

int COnsetTrackingIntern::Process(const float* const* channels, int numFrames)
{
    // One missing channel pointer makes the whole block unusable, not just that channel.
    bool usable = channels != nullptr && numFrames > 0;
    for (int c = 0; usable && c < m_iNumChannels; ++c)
        usable = channels[c] != nullptr;
    if (! usable)
    {
        runFrameLoop();
        return kaDENZ::kNoError;
    }
    // The frame loop leaves fewer than N samples, so a part of up to 32768 always fits.
    for (int offset = 0; offset < numFrames;)
    {
        // Each part is capped by the free room counted from the buffer's start; makeRoom slides
        // the buffered samples to the front when the part would run past the end.
        const int part = std::min(numFrames - offset, m_afInput.size() - m_iFill);
        makeRoom(part);
        appendMono(channels, offset, part);
        offset += part;
        // Analysing after each part keeps fewer than N samples buffered, so the next part is never
        // empty.
        runFrameLoop();
    }
    return kaDENZ::kNoError;
}

void COnsetTrackingIntern::runFrameLoop()
{
    // Each frame advances one hop, so after the loop fewer than N samples remain.
    while (m_iFill >= m_iFrameLength)
        analyseFrame();
}

float COnsetTrackingIntern::getGotoDistance(int firstBin, int lastBin) const
{
    const float* __restrict twoAgo = m_afSpectrumTwoAgo.data();
    const float* __restrict previous = m_afSpectrumPrevious.data();
    const float* __restrict current = m_afSpectrumCurrent.data();
    float* __restrict rises = m_afRises.data();
    // A bin counts only when both the previous and the current magnitude exceed the loudest
    // neighbour two frames ago, so a rise must hold for two frames. With neighbours 1, 2, 1,
    // previous 3 and current 4 give 4 - 2 = 2, but previous 1.5 gives 0.
    auto riseAbove = [](float neighbourhood, float before, float now) {
        // A mask times the rise: a select of two values would keep the loop scalar.
        const float confirmed = std::min(before, now) > neighbourhood ? 1.0f : 0.0f;
        return confirmed * (std::max(before, now) - neighbourhood);
    };
    // Branch-free, so the compiler can vectorise: the comparisons depend on the music.
    for (int k = firstBin + 1; k < lastBin; ++k)
    {
        const float neighbourhood = std::max(std::max(twoAgo[k - 1], twoAgo[k]), twoAgo[k + 1]);
        rises[k] = riseAbove(neighbourhood, previous[k], current[k]);
    }
    // At the ends only the neighbour inside the range counts.
    const float firstNeighbourhood =
        firstBin < lastBin ? std::max(twoAgo[firstBin], twoAgo[firstBin + 1]) : twoAgo[firstBin];
    rises[firstBin] = riseAbove(firstNeighbourhood, previous[firstBin], current[firstBin]);
    if (lastBin > firstBin)
        rises[lastBin] = riseAbove(std::max(twoAgo[lastBin - 1], twoAgo[lastBin]), previous[lastBin], current[lastBin]);

    // Four running sums add the rises of bins firstBin..lastBin inclusive in a fixed order.
    float partial[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    int k = firstBin;
    for (; k + 3 <= lastBin; k += 4)
        for (int j = 0; j < 4; ++j)
            partial[j] += rises[k + j];
    for (; k <= lastBin; ++k)
        partial[0] += rises[k];
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

void COnsetTrackingIntern::analyseFrame()
{
    // The count is raised first, so takeFrame places frame k at stream sample (k - 1) * hop.
    ++m_iFrameCount;
    takeFrame();
    m_pFFT->tezfFFT(m_afFrame.data(), m_afFrame.data());
    // The magnitudes of the first N/2 bins become the current spectrum.
    tezfCompAbs(m_afSpectrumCurrent.data(), m_afFrame.data(), m_iFrameLength / 2);
    renormaliseBandStatistics();
    const FrameOnset onset = detectInBands();
    // Onsets are taken only once O/2 frames have filled the first half of the history, since
    // pickPeak judges its middle entry; a zero peak amplitude is not added either.
    if (onset.totalStrength != 0.0f && m_iFrameCount > m_iMeanLength / 2 && onset.peak > 0.0f)
        addOnset(onset);

    // Rotate the spectra without copying.
    std::swap(m_afSpectrumTwoAgo, m_afSpectrumPrevious);
    // After both swaps the oldest spectrum's storage becomes the current one, which the next FFT
    // overwrites.
    std::swap(m_afSpectrumPrevious, m_afSpectrumCurrent);
    // The next frame starts one hop later and overlaps this one by seven eighths.
    m_iFill -= m_iHopSize;
    m_iReadPos += m_iHopSize;
}

void COnsetTrackingIntern::takeFrame()
{
    const int n = m_iFrameLength;
    const int hop = m_iHopSize;
    const int frameStart = (m_iFrameCount - 1) * hop;
    float* frame = m_afFrame.data();
    const float* input = m_afInput.data() + m_iReadPos;
    std::memcpy(frame, input, sizeof(float) * (size_t) n);

    float peak = 0.0f;
    int peakIndex = 0;
    // The peak is taken over the frame's first hop only, and its index gives the onset position.
    for (int i = 0; i < hop; ++i)
    {
        const float magnitude = std::fabs(frame[i]);
        if (magnitude > peak)
        {
            peak = magnitude;
            peakIndex = i;
        }
    }
    // The frame's sum from the sums of its hop-sized blocks: each block is summed once.
    const int blocksPerFrame = n / hop;
    // On the first frame all eight block sums are computed; after that only the newly entered last
    // block is, because the shift below drops the first.
    while (m_iKnownBlocks < blocksPerFrame)
    {
        float blockSum = 0.0f;
        const float* block = input + m_iKnownBlocks * hop;
        for (int i = 0; i < hop; ++i)
            blockSum += block[i];
        m_afBlockSums[m_iKnownBlocks++] = blockSum;
    }
    float frameSum = 0.0f;
    for (int b = 0; b < blocksPerFrame; ++b)
        frameSum += m_afBlockSums[b];
    std::memmove(m_afBlockSums, m_afBlockSums + 1, sizeof(float) * (size_t) (blocksPerFrame - 1));
    --m_iKnownBlocks;
    const float mean = frameSum / (float) n;
    if (mean >= 1e-9f)
        tezfRealAddC_I(frame, -mean, n);

    // The history shifts by one each frame and keeps the newest peak at the end, with its absolute
    // stream position.
    const int historyLength = m_afAmplitudes.size();
    std::memmove(m_afAmplitudes.data(), m_afAmplitudes.data() + 1, sizeof(float) * (size_t) (historyLength - 1));
    std::memmove(m_aiAmplitudePositions.data(), m_aiAmplitudePositions.data() + 1,
                 sizeof(int) * (size_t) (historyLength - 1));
    m_afAmplitudes[historyLength - 1] = peak;
    m_aiAmplitudePositions[historyLength - 1] = peakIndex + frameStart;
}

void COnsetTrackingIntern::renormaliseBandStatistics()
{
    m_iSamplesSinceRenormalisation += m_iHopSize;
    // Sums become means with count 1, so old statistics weigh like one observation and the
    // acceptance rule keeps adapting; at 44100 Hz with the 6000 ms default this happens every 1034
    // frames.
    if (m_iSamplesSinceRenormalisation <= m_iRenormalisationSamples)
        return;
    m_iSamplesSinceRenormalisation = 0;
    for (int b = 0; b < m_iNumBands; ++b)
    {
        Band& band = m_aBands[b];
        if (band.fAcceptedCount != 0.0f)
        {
            band.fAcceptedSum /= band.fAcceptedCount;
            band.fAcceptedCount = 1.0f;
        }
        if (band.fRejectedCount != 0.0f)
        {
            band.fRejectedSum /= band.fRejectedCount;
            band.fRejectedCount = 1.0f;
        }
    }
}

COnsetTrackingIntern::FrameOnset COnsetTrackingIntern::detectInBands()
{
    FrameOnset onset;
    float strongest = 0.0f;
    const int meanLength = m_iMeanLength;
    for (int b = 0; b < m_iNumBands; ++b)
    {
        Band& band = m_aBands[b];
        // An empty band scores 0; otherwise bins firstBin..endBin-1 are summed.
        const float detection = band.endBin > band.firstBin ? getGotoDistance(band.firstBin, band.endBin - 1) : 0.0f;
        const float smoothed = band.pSmoother->Process(detection);
        float* history = band.afHistory.data();
        // Running mean over the last O values: the new value replaces the oldest in the sum
        // without re-adding the whole history.
        band.fMean += (smoothed - history[0]) / (float) meanLength;
        std::memmove(history, history + 1, sizeof(float) * (size_t) (meanLength - 1));
        history[meanLength - 1] = smoothed;

        int position = 0;
        float amplitude = 0.0f;
        // pickPeak judges the middle of the history, so detection lags by O/2 frames.
        const float strength = pickPeak(band, position, amplitude);
        if (strength != 0.0f)
        {
            onset.totalStrength += strength;
            // The rate is the number of judged peaks over their summed rises, and the added 1
            // keeps it finite while both sums are zero.
            onset.totalRate +=
                (band.fAcceptedCount + band.fRejectedCount) / (band.fAcceptedSum + 1.0f + band.fRejectedSum);
            // Position and peak come from the strongest band; the earliest band wins ties.
            if (strongest == 0.0f || strength > strongest)
            {
                strongest = strength;
                onset.position = position;
                onset.peak = amplitude;
            }
        }
    }
    return onset;
}

void COnsetTrackingIntern::addOnset(const FrameOnset& onset)
{
    // Mode 0 stores the raw summed strength, and suppressNonMaxima normalises it at the end.
    if (m_iMode == 0)
    {
        m_Marks.AddMark(onset.position, onset.totalStrength);
    }
    else
    {
        // Mode 1 maps strength times rate into 0..1, so 0.5 and 2 give 1 - e^-1 ≈ 0.63. An onset
        // within 50 ms of the last mark replaces it only when stronger and is otherwise dropped.
        const float strength = 1.0f - std::exp(-onset.totalStrength * onset.totalRate);
        const int count = m_Marks.GetNumOfMarks();
        const int last = m_Marks.GetLastMark();
        if (count > 0 && onset.position - last < m_iMergeDistance)
        {
            if (strength > m_Marks.GetTransitionEnergy(count - 1))
            {
                m_Marks.RemoveLastMark();
                m_Marks.AddMark(onset.position, strength);
            }
        }
        else
        {
            m_Marks.AddMark(onset.position, strength);
        }
    }
    // Set even when mode 1 drops the onset; it is the reference for pickPeak's energy ratio.
    m_fLastOnsetPeak = onset.peak;
}

void COnsetTrackingIntern::makeRoom(int numSamples)
{
    // Nothing moves when the samples fit or already start at index 0.
    if (m_iReadPos + m_iFill + numSamples <= m_afInput.size() || m_iReadPos == 0)
        return;
    std::memmove(m_afInput.data(), m_afInput.data() + m_iReadPos, sizeof(float) * (size_t) m_iFill);
    m_iReadPos = 0;
}

float COnsetTrackingIntern::pickPeak(Band& band, int& onsetPosition, float& peakAmplitude)
{
    const float* history = band.afHistory.data();
    // The middle entry is judged against its two neighbours; a local minimum there becomes the
    // valley that later rises are measured from.
    const int middle = m_iMeanLength / 2;
    const float before = history[middle - 1];
    const float value = history[middle];
    const float after = history[middle + 1];
    if (before > value && value < after)
        band.fValley = value;
    if (! (value > before && value > after))
        return 0.0f;

    // The threshold is 1.28 times the running mean, and the height is the value in units of it, 0
    // while the mean is 0.
    const float threshold = kThresholdFactor * band.fMean;
    const float height = threshold != 0.0f ? value / threshold : 0.0f;
    const float rejectedMean = band.fRejectedCount != 0.0f ? band.fRejectedSum / band.fRejectedCount : 0.0f;
    const float acceptedMean = band.fAcceptedCount != 0.0f ? band.fAcceptedSum / band.fAcceptedCount : 0.0f;
    const float rise = value - band.fValley;

    // Place the onset at the steepest rise of the peak amplitude in the 50 ms that end
    // at the detection frame.
    const int window = m_iAmplitudeWindow;
    const float* amplitudes = m_afAmplitudes.data();
    float largest = 0.0f;
    float steepest = 0.0f;
    // The default position is the entry just after the scanned window, used when no amplitude step
    // rises.
    int position = m_aiAmplitudePositions[std::min(window, m_afAmplitudes.size() - 1)];
    for (int i = 0; i < window; ++i)
    {
        largest = std::max(largest, amplitudes[i]);
        if (i > 0)
        {
            const float step = amplitudes[i] - amplitudes[i - 1];
            if (step > 0.0f && step > steepest)
            {
                steepest = step;
                position = m_aiAmplitudePositions[i];
            }
        }
    }
    // With several bands the steepest step, not the largest amplitude, becomes the reported peak.
    if (m_iNumBands > 1)
        largest = steepest;

    // Before any onset was added there is nothing to compare the energy with.
    bool ratioAllows = true;
    // With one band a peak also needs an energy ratio below 4 against the last added onset. A
    // value twice the last detection with six times the last peak amplitude gives 0.5 × 6 = 3 and
    // passes. Until an onset exists this clause stays closed, leaving only the second one below.
    if (m_iNumBands == 1)
    {
        ratioAllows = false;
        if (m_fLastOnsetPeak > 0.0f)
        {
            const float ratio = (band.fLastDetection / (value + 1e-12f)) * (largest / m_fLastOnsetPeak);
            ratioAllows = ratio < kEnergyRatioLimit;
        }
    }

    // A peak is accepted above the threshold with a rise beyond the typical rejected rise, or
    // above 0.8 of the threshold with a rise over 0.7 of the typical accepted one. Before any peak
    // counts as accepted, the second clause needs only a positive rise.
    const bool accept =
        (value > threshold && rise > rejectedMean && ratioAllows) || (height > 0.8f && rise > 0.7f * acceptedMean);
    if (! accept)
    {
        // Only rejected peaks feed the rejected statistics; peaks dropped by suppression below
        // feed neither.
        band.fRejectedSum += rise;
        band.fRejectedCount += 1.0f;
        return 0.0f;
    }

    const float strength = (0.8f * rise + value) / 2.0f;
    // The frame index is counted from the stream start, taken from the onset's sample position.
    const int frameIndex = position / m_iHopSize;
    // An onset in the same frame as the previous one counts as one frame away.
    const int distance = std::max(1, frameIndex - band.iLastFrame);
    // Within W frames of this band's last onset, the new one must reach the last strength times
    // the suppression weight. With W = 20 a distance of 5 frames has weight 1, so it must be at
    // least as strong.
    if (distance <= m_iSuppressionWindow && m_afSuppression[distance - 1] * band.fLastStrength > strength)
        return 0.0f;

    band.fLastStrength = strength;
    band.iLastFrame = frameIndex;
    band.fLastDetection = value;
    // Only peaks above the full threshold count toward the accepted statistics.
    if (height > 1.0f)
    {
        band.fAcceptedSum += rise;
        band.fAcceptedCount += 1.0f;
    }
    onsetPosition = position;
    peakAmplitude = largest;
    return strength;
}

int COnsetTrackingIntern::FinishProcessing()
{
    // O/2 further frames let the last real frames reach the middle of the history and be judged.
    const int target = m_iFrameCount + m_iMeanLength / 2;
    while (m_iFrameCount < target)
    {
        if (m_iFill < m_iFrameLength)
        {
            // Whenever fewer than N samples remain, N + hop zeros are added, capped by the
            // buffer's free room.
            const int zeros = std::min(m_iFrameLength + m_iHopSize, m_afInput.size() - m_iFill);
            makeRoom(zeros);
            std::memset(m_afInput.data() + m_iReadPos + m_iFill, 0, sizeof(float) * (size_t) zeros);
            m_iFill += zeros;
        }
        analyseFrame();
    }
    if (m_iMode == 0)
        suppressNonMaxima();
    return kaDENZ::kNoError;
}

void COnsetTrackingIntern::suppressNonMaxima()
{
    const int count = m_Marks.GetNumOfMarks();
    if (count == 0)
        return;
    stBeatInfoEntry* marks = GetMarkBuffer();
    enum State : char
    {
        undecided,
        kept,
        discarded
    };
    std::vector<char> state((size_t) count, undecided);
    std::vector<float> energy((size_t) count);
    for (int i = 0; i < count; ++i)
        energy[(size_t) i] = marks[i].fEnergy;

    float largestKept = 0.0f;
    // Greedy: the strongest undecided mark is kept and absorbs the energy of each mark within 50
    // ms on either side, and each scan stops at the first mark farther away. With marks at 0, 1000
    // and 3000 samples, energies 0.2, 0.5 and 0.4 and a 2205-sample distance, mark 1000 is kept
    // with 1.1 and the other two are discarded.
    for (;;)
    {
        int picked = -1;
        // Ties go to the earliest mark.
        for (int i = 0; i < count; ++i)
            if (state[(size_t) i] == undecided && (picked < 0 || energy[(size_t) i] > energy[(size_t) picked]))
                picked = i;
        if (picked < 0)
            break;
        state[(size_t) picked] = kept;
        const int position = marks[picked].iPosition;
        float sum = energy[(size_t) picked];
        for (int i = picked - 1; i >= 0 && position - marks[i].iPosition < m_iMergeDistance; --i)
        {
            sum += energy[(size_t) i];
            energy[(size_t) i] = 0.0f;
            state[(size_t) i] = discarded;
        }
        for (int i = picked + 1; i < count && marks[i].iPosition - position < m_iMergeDistance; ++i)
        {
            sum += energy[(size_t) i];
            energy[(size_t) i] = 0.0f;
            state[(size_t) i] = discarded;
        }
        energy[(size_t) picked] = sum;
        largestKept = std::max(largestKept, sum);
    }

    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        if (state[(size_t) i] != kept)
            continue;
        // Energies are scaled against the largest kept sum: that mark gets 1 - e^-3 ≈ 0.95, and
        // one with half its energy gets 1 - e^-1.5 ≈ 0.78.
        const float normalised = largestKept > 0.0f ? 1.0f - std::exp(-3.0f * energy[(size_t) i] / largestKept) : 0.0f;
        // Kept marks are compacted in place in their original order, and the surplus entries are
        // then removed from the end.
        marks[keptCount] = { marks[i].iPosition, normalised, 0.0f, 0.0f };
        ++keptCount;
    }
    while (m_Marks.GetNumOfMarks() > keptCount)
        m_Marks.RemoveLastMark();
}

void COnsetTrackingIntern::clearState()
{
    // Resets the buffers, counters and each band's smoother, history and statistics so the next
    // stream is analysed from its start; the mark list is left as it is.
    m_afInput.clear();
    m_iFill = 0;
    m_iReadPos = 0;
    m_iKnownBlocks = 0;
    m_iFrameCount = 0;
    m_iSamplesSinceRenormalisation = 0;
    m_afFrame.clear();
    m_afSpectrumTwoAgo.clear();
    m_afSpectrumPrevious.clear();
    m_afSpectrumCurrent.clear();
    m_afAmplitudes.clear();
    m_aiAmplitudePositions.clear();
    m_fLastOnsetPeak = 0.0f;
    for (int b = 0; b < m_iNumBands; ++b)
    {
        Band& band = m_aBands[b];
        band.pSmoother->Reset();
        band.afHistory.clear();
        band.fMean = 0.0f;
        band.fValley = 0.0f;
        band.fLastStrength = 0.0f;
        band.iLastFrame = 0;
        band.fLastDetection = 0.0f;
        band.fAcceptedSum = band.fAcceptedCount = 0.0f;
        band.fRejectedSum = band.fRejectedCount = 0.0f;
    }
}

int COnsetTrackingIntern::Reset()
{
    clearState();
    return kaDENZ::kNoError;
}
