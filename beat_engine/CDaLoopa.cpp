/*
 * Estimates a loop's tempo from one whole buffer of mono audio. Process takes a Blackman-windowed
 * FFT every hop, and each per-band COnset turns consecutive magnitude frames into one onset value
 * per frame. onsOnsetProc autocorrelates each band's onset function through an FFT, takes the
 * strongest autocorrelation peak as the beat interval, and scores how much better a comb of lags
 * related to it explains the peaks than the next-best comb. The band with the highest score wins,
 * and its onsGetStart phase gives the start and end positions. CreateInstance must succeed before
 * Process, and the getters report zeros until Process finds an interval.
 */
#include "beat_engine/CDaLoopa.h"

#include "beat_engine/kaDENZErrors.h"
#include "dsp/CtezfFFT_If.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr float kTwoPi = 6.2831855f;

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n)
        power *= 2;
    return power;
}

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
}

// One band of the loop tempo estimator: its onset function and the analysis of its period.
class COnset
{
public:
    // Four frames, because the onset test compares the newest frame with the three before it.
    static constexpr int kHistoryDepth = 4;

    // Throws std::bad_alloc.
    COnset(int band, float binWidth, int numBins, int numFrames)
        : m_iNumFrames(numFrames), m_iAutocorrelationLength(2 * nextPowerOfTwo(std::max(1, numFrames)))
    {
        const int lastBin = numBins - 1;
        switch (band)
        {
            case 0:
                m_iFirstBin = 0;
                m_iLastBin = (int) (200.0f / binWidth + 0.5f);
                break;
            case 1:
                m_iFirstBin = (int) (800.0f / binWidth + 0.5f) - 1;
                m_iLastBin = (int) (2200.0f / binWidth + 0.5f);
                break;
            default:
                m_iFirstBin = (int) (4000.0f / binWidth + 0.5f) - 1;
                m_iLastBin = (int) (15000.0f / binWidth + 0.5f);
                break;
        }
        m_iFirstBin = std::min(std::max(m_iFirstBin, 0), lastBin);
        m_iLastBin = std::min(std::max(m_iLastBin, m_iFirstBin), lastBin);
        const int bandLength = m_iLastBin - m_iFirstBin + 1;
        for (auto& frame : m_afHistory)
            frame.allocate(bandLength);
        m_afAutocorrelation.allocate(m_iAutocorrelationLength);
        m_afWork.allocate(m_iAutocorrelationLength);
        if (tezCreateInto(m_pFFT, tezfFFTCreateInstance, m_iAutocorrelationLength, 1, kFftWindowNone) != 0
            || m_pFFT == nullptr)
            throw std::bad_alloc();
    }

    COnset(const COnset&) = delete;
    COnset& operator=(const COnset&) = delete;

    // Takes the band of the newest magnitude frame; answers its onset value.
    float onsOnsetComp(const float* magnitudes)
    {
        // Rotating moves the oldest frame's storage to the end, where the newest band overwrites
        // it; this keeps the history oldest first without allocating.
        std::rotate(std::begin(m_afHistory), std::begin(m_afHistory) + 1, std::end(m_afHistory));
        Vector<float>& newest = m_afHistory[kHistoryDepth - 1];
        std::memcpy(newest.data(), magnitudes + m_iFirstBin, sizeof(float) * (size_t) newest.size());
        // The first three calls return 0 because the history is not yet full.
        if (++m_iFramesSeen < kHistoryDepth)
            return 0.0f;
        const float* current = m_afHistory[3].data();
        const float* previous = m_afHistory[2].data();
        const float* twoBack = m_afHistory[1].data();
        const float* threeBack = m_afHistory[0].data();
        float sum = 0.0f;
        // For each three-bin neighbourhood, an onset needs two things: the previous frame's centre
        // bin and the current frame's smallest bin must both exceed the largest of the
        // neighbourhood two frames back and the centre three frames back. The rise added is the
        // larger of the two newer centre values above that level.
        for (int i = 0; i + 2 < newest.size(); ++i)
        {
            const float before =
                std::max(std::max(std::max(twoBack[i], twoBack[i + 1]), twoBack[i + 2]), threeBack[i + 1]);
            const float now = std::min(std::min(current[i], current[i + 1]), current[i + 2]);
            const float middle = previous[i + 1];
            if (before < middle && before < now)
                sum += std::max(middle, current[i + 1]) - before;
        }
        return sum;
    }

    // How clearly the onset function repeats at its main period; sets the beat interval.
    float onsOnsetProc(const float* onsetFunction)
    {
        float* acf = m_afAutocorrelation.data();
        float* spectrum = m_afWork.data();
        // Zero-padding to the full length, then multiplying the spectrum by its conjugate and
        // inverting, gives the autocorrelation in acf. The multiply covers length/2 complex values
        // of the packed spectrum.
        std::fill(spectrum, spectrum + m_iAutocorrelationLength, 0.0f);
        std::memcpy(spectrum, onsetFunction, sizeof(float) * (size_t) m_iNumFrames);
        m_pFFT->tezfFFT(spectrum, spectrum);
        std::memcpy(acf, spectrum, sizeof(float) * (size_t) m_iAutocorrelationLength);
        tezfCompConj_I(acf, m_iAutocorrelationLength);
        tezfCompMul_I(spectrum, acf, m_iAutocorrelationLength / 2);
        m_pFFT->tezfIFFT(acf, spectrum);

        m_aPeaks.clear();
        const int lastLag = m_iNumFrames - 2;
        // Skips the falling lobe around lag 0 up to its first local minimum, so that slope is
        // never taken as a peak. Lags stay within 2..numFrames-2, so both neighbours always exist.
        int lag = 2;
        while (lag < lastLag && ! (acf[lag] <= acf[lag - 1] && acf[lag] <= acf[lag + 1]))
            ++lag;
        for (; lag <= lastLag; ++lag)
            if (acf[lag] > acf[lag - 1] && acf[lag] >= acf[lag + 1])
                m_aPeaks.push_back({ acf[lag], lag });
        m_iBeatInterval = -1;
        // No peak leaves the interval at -1, which Process treats as no tempo.
        if (m_aPeaks.empty())
            return 0.0f;

        int interval = 0;
        const float first = getRelComp(interval);
        m_iBeatInterval = interval;
        // Remove the peaks the first comb explains and measure the best remaining comb.
        for (Peak& peak : m_aPeaks)
            for (int combLag : combLags(interval))
                if (std::abs(peak.lag - combLag) <= 1)
                    peak.value = 0.0f;
        int secondInterval = 0;
        const float second = getRelComp(secondInterval);
        // Reliability is the first comb's score over the best score left once that comb's lags are
        // removed. The tiny offsets keep 0/0 and x/0 finite, so a lone clear comb gives a very
        // large value.
        return (first + 1e-37f) / (second + 1e-37f);
    }

    // The offset whose comb over the onset function is strongest, in frames.
    int onsGetStart(const float* onsetFunction) const
    {
        const int period = m_iBeatInterval;
        if (period < 1 || m_iNumFrames < 1)
            return 0;
        // For every offset, sums the onset function at offset, offset + period and so on, wrapping
        // modulo the frame count.
        std::vector<float> sums((size_t) m_iNumFrames, 0.0f);
        for (int offset = 0; offset < m_iNumFrames; ++offset)
            for (int term = 0; term <= m_iNumFrames / period; ++term)
                sums[(size_t) offset] += onsetFunction[(offset + term * period) % m_iNumFrames];
        // As in onsOnsetProc, the search starts after the first local minimum. Candidates are
        // offsets up to period - 2; the largest local maximum wins, and 0 is returned when there
        // is none.
        int offset = 2;
        const int last = std::min(period - 2, m_iNumFrames - 2);
        while (offset < last
               && ! (sums[(size_t) offset] <= sums[(size_t) offset - 1]
                     && sums[(size_t) offset] <= sums[(size_t) offset + 1]))
            ++offset;
        int best = 0;
        float bestSum = -1.0f;
        for (; offset <= last; ++offset)
            if (sums[(size_t) offset] > sums[(size_t) offset - 1] && sums[(size_t) offset] >= sums[(size_t) offset + 1]
                && sums[(size_t) offset] > bestSum)
            {
                bestSum = sums[(size_t) offset];
                best = offset;
            }
        return best;
    }

    int getBeatInterval() const { return m_iBeatInterval; }

private:
    struct Peak
    {
        float value;
        int lag;
    };

    std::vector<int> combLags(int interval) const
    {
        std::vector<int> lags;
        if (interval < 1)
            return lags;
        // The comb lags are the subdivisions interval/k for k from ceil(interval/25) down to 2,
        // then the multiples of interval below numFrames. Interval 60 with 300 frames gives 20,
        // 30, 60, 120, 180 and 240.
        const int divisions = (interval + 24) / 25;
        for (int k = divisions; k >= 2; --k)
            lags.push_back(interval / k);
        for (int k = 1; k <= (m_iNumFrames - 1) / interval; ++k)
            lags.push_back(k * interval);
        return lags;
    }

    float getRelComp(int& interval) const
    {
        float largest = -1.0f;
        interval = -1;
        for (const Peak& peak : m_aPeaks)
            if (peak.value > largest)
            {
                largest = peak.value;
                interval = peak.lag;
            }
        if (interval < 1)
            return 0.0f;
        const float* acf = m_afAutocorrelation.data();
        const int maxLag = m_iAutocorrelationLength - 2;
        float score = 0.0f;
        for (int lag : combLags(interval))
        {
            // Each lag is clamped to 1..length-2 and scored by the largest autocorrelation value
            // within one lag of it.
            const int centre = std::min(std::max(lag, 1), maxLag);
            score += std::max(std::max(acf[centre - 1], acf[centre]), acf[centre + 1]);
        }
        // Equals the number of comb lags, (divisions - 1) plus the multiples, so the score is a
        // mean; in the example above it is 3 + 4 - 1 = 6.
        const int terms = (interval + 24) / 25 + (m_iNumFrames - 1) / interval - 1;
        return terms > 0 ? score / (float) terms : 0.0f;
    }

    int m_iNumFrames;
    int m_iAutocorrelationLength;
    int m_iFirstBin = 0;
    int m_iLastBin = 0;
    int m_iFramesSeen = 0;
    Vector<float> m_afHistory[kHistoryDepth]; // oldest first
    Vector<float> m_afAutocorrelation;
    Vector<float> m_afWork;
    tezfFFTHandle m_pFFT;
    std::vector<Peak> m_aPeaks;
    int m_iBeatInterval = -1;
};

void alApplyHanning(float* w, int n)
{
    // Periodic form: dividing by n rather than n - 1 makes w[0] = 0 but leaves w[n - 1] above 0.
    for (int i = 0; i < n; ++i)
        w[i] = 0.5f - 0.5f * std::cos(kTwoPi * (float) i / (float) n);
}

int CDaLoopa::CreateInstance(CDaLoopa*& out, int bands, int frameLength, int hopSize, int audioLength, int sampleRate)
{
    out = nullptr;
    // frameLength must be a power of two of at least 4. audioLength may be shorter than a frame;
    // that yields no frames and a tempo of 0.
    if (! isPowerOfTwo(frameLength) || frameLength < 4 || hopSize < 1 || audioLength < 0 || sampleRate < 1)
        return kaDENZ::kInvalidParamError;
    return tezCreateInstance(out, kTezCreationCodes, [&] {
        std::unique_ptr<CDaLoopa> loopa(new CDaLoopa(bands, frameLength, hopSize, audioLength, sampleRate));
        loopa->create();
        return loopa;
    });
}

int CDaLoopa::DestroyInstance(CDaLoopa* loopa)
{
    return tezDestroyInstance(loopa, kaDENZ::kNoError);
}

CDaLoopa::CDaLoopa(int bands, int frameLength, int hopSize, int audioLength, int sampleRate)
    : m_iFrameLength(frameLength), m_iHopSize(hopSize), m_iAudioLength(audioLength), m_iSampleRate(sampleRate),
      m_iNumFrames((audioLength - frameLength) / hopSize)
{
    tezVecLibDispatcher(-1);
    const float nyquist = (float) sampleRate / 2.0f;
    // Drops the bands whose upper edge (15000, 2200 or 200 Hz) lies above the Nyquist frequency,
    // top band first, so a band is kept only when every band below it is kept too.
    int count = std::max(0, std::min(bands, 3));
    if (count == 3 && nyquist < 15000.0f)
        count = 2;
    if (count >= 2 && nyquist < 2200.0f)
        count = 1;
    if (count >= 1 && nyquist < 200.0f)
        count = 0;
    m_iNumBands = count;
    // Integer division truncates toward zero, so a buffer shorter than a frame can give 0 or a
    // small negative count; both become 0 here.
    if (audioLength < frameLength)
        m_iNumFrames = 0;
}

void CDaLoopa::create()
{
    const int n = m_iFrameLength;
    if (tezCreateInto(m_pFFT, tezfFFTCreateInstance, n, 1, kFftWindowBlackman) != 0 || m_pFFT == nullptr)
        throw std::bad_alloc();
    // A Blackman window without the symmetric end sample.
    std::vector<float> window((size_t) n);
    for (int j = 0; j < n; ++j)
        window[(size_t) j] = 0.42f - 0.5f * std::cos(kTwoPi * (float) j / (float) n)
                             + 0.08f * std::cos(2.0f * kTwoPi * (float) j / (float) n);
    m_pFFT->tezfSetWindow(window.data());
    m_afFrame.allocate(n);
    m_afMagnitude.allocate(n / 2);
    // With no frames, no band analysers or onset functions exist; Process checks the frame count
    // before touching them.
    if (m_iNumFrames < 1)
        return;
    // Bin width in Hz, which maps each band's edge frequencies to bin numbers.
    const float binWidth = (float) m_iSampleRate / (float) n;
    for (int b = 0; b < m_iNumBands; ++b)
    {
        m_apBands[b] = std::make_unique<COnset>(b, binWidth, n / 2, m_iNumFrames);
        m_afOnsetFunctions[b].allocate(m_iNumFrames);
    }
}

// Here, where COnset is complete.
CDaLoopa::~CDaLoopa() = default;

float CDaLoopa::FoldTempo(float bpm, float lowest, float highest)
{
    // The guard is needed because 0 would double forever and infinity would halve forever. 200
    // folds to 100, 40 to 80, and 360 stops at 180.
    if (! (bpm > 0.0f) || ! std::isfinite(bpm))
        return 0.0f;
    while (bpm > highest)
        bpm *= 0.5f;
    while (bpm < lowest)
        bpm *= 2.0f;
    return bpm;
}

void CDaLoopa::Process(const float* audio)
{
    // Outputs are cleared first so that every early return reports no tempo.
    m_fTempo = 0.0f;
    m_iStart = m_iEnd = 0;
    if (audio == nullptr || m_iNumFrames < 1 || m_iNumBands < 1)
        return;
    const int n = m_iFrameLength;
    float* frame = m_afFrame.data();
    float* magnitude = m_afMagnitude.data();
    for (int j = 0; j < m_iNumFrames; ++j)
    {
        m_pFFT->tezfFFT(frame, audio + (size_t) j * (size_t) m_iHopSize);
        tezfCompAbs(magnitude, frame, n / 2);
        tezfRealLThresh_I(magnitude, n / 2, 1e-37f, 0.0f);
        // The first frame only seeds each band's history: onset value j - 1 comes from frame j,
        // and the first three values per band are 0 while the histories fill.
        if (j == 0)
            continue;
        for (int b = 0; b < m_iNumBands; ++b)
            m_afOnsetFunctions[b][j - 1] = m_apBands[b]->onsOnsetComp(magnitude);
    }

    int chosen = 0;
    for (int b = 0; b < m_iNumBands; ++b)
    {
        m_afReliability[b] = m_apBands[b]->onsOnsetProc(m_afOnsetFunctions[b].data());
        // The highest reliability wins; because of >=, ties go to the later, higher band.
        if (m_afReliability[b] >= m_afReliability[chosen])
            chosen = b;
    }
    const int interval = m_apBands[chosen]->getBeatInterval();
    if (interval < 1)
        return;
    // The phase in frames becomes a start in samples; one comb period is hop * interval samples.
    const int phase = m_apBands[chosen]->onsGetStart(m_afOnsetFunctions[chosen].data());
    m_iStart = m_iHopSize * phase;
    const long long period = (long long) m_iHopSize * interval;
    const long long ends = ((long long) m_iAudioLength - m_iStart) / period;
    m_iEnd = (int) (period * (ends + 1) - m_iAudioLength < 1 ? period * (ends + 1) : period * ends);
    m_fTempo = (float) m_iSampleRate * 120.0f * (float) (1 << chosen) / (float) interval;
}

float CDaLoopa::GetBPM() const
{
    // A stored 0 stays 0 through the guard in FoldTempo.
    return FoldTempo(m_fTempo);
}
