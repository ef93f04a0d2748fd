/*
 * Turns a stream of interleaved-channel audio into three onset-synchronous series: spectral flux,
 * bass flux and 12-bin chroma. Process averages the channels to mono, resamples to kInternalRate
 * when needed and appends to a buffer indexed by absolute sample position. From that buffer,
 * Hann-windowed frames are taken through an FFT and reduced to semitone bands starting at note 24.
 * Each frame's flux is the positive rise of the log-compressed bands over a three-row ring of
 * earlier frames, and the chroma is averaged over kFramesPerChroma frames. Call Finish after the
 * last Process so the resampler's held-back samples and the tail frames are analysed; Reset starts
 * again.
 */
#include "beat_engine/COnsetFlux.h"

#include "dsp/CtezfFFT_If.h"
#include "dsp/tezFactory.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace
{
// The window spans four onset delays, so a frame centred on a note reaches two delays on either
// side of it.
constexpr double kWindowSeconds = 4.0 * COnsetFlux::kOnsetDelaySeconds;
constexpr int kLowestNote = 24;
constexpr float kBassLimitHz = 150.0f;
constexpr int kChromaLowestNote = 36;  // 65 Hz
constexpr int kChromaHighestNote = 95; // 2 kHz
// Frames between the two spectra compared: about half the window, as published for
// vibrato-suppressed flux.
constexpr int kLag = 2;
// Log compression log(1 + k x) of band amplitudes (a full-scale sine is about 1): close to a
// plain logarithm down to -80 dB, so the flux hardly depends on the level.
constexpr float kCompression = 1.0e4f;
// Bands more than 60 dB below the frame's loudest hold only leakage, whose level moves with
// the phase of a steady tone: they are lifted to that floor, so they never count as onsets.
constexpr float kRelativeFloor = 1.0e-3f;
// Input frames resampled per call, and the resampler's half-length in zero crossings (as the
// chord engine's; the bands end at 8 kHz, well inside the pass band).
constexpr int kMaxBlock = 4096;
constexpr int kResamplerHalfLength = 6;

float noteHz(double note)
{
    return (float) (440.0 * std::pow(2.0, (note - 69.0) / 12.0));
}
}

COnsetFlux::COnsetFlux(int sampleRate, int numChannels) : m_iSampleRate(sampleRate), m_iNumChannels(numChannels)
{
    if (sampleRate <= 0 || numChannels < 1)
        throw std::invalid_argument("sampleRate and numChannels");
    if (sampleRate != kInternalRate)
    {
        if (tezCreateInto(m_pResampler, &ResampleCreateInstance, kResamplerHalfLength, kMaxBlock, 1, 0, 0) != 0
            || m_pResampler == nullptr)
            throw std::bad_alloc();
        ResampleSetScalingFactor(m_pResampler.get(), 1.0f);
        m_afResampled.resize((size_t) ((double) kMaxBlock * kInternalRate / sampleRate) + 16);
    }
    m_afMono.resize((size_t) kMaxBlock);
    // The FFT length is the smallest power of two of at least 16 that holds the window, with the
    // rest zero-padded; a window of 1000 samples gets 1024 points.
    m_iWindowLength = std::max(16, (int) std::lround(kWindowSeconds * kInternalRate));
    m_iFFTLength = 16;
    while (m_iFFTLength < m_iWindowLength)
        m_iFFTLength *= 2;
    if (tezCreateInto(m_pFFT, tezfFFTCreateInstance, m_iFFTLength, 1, kFftWindowNone) != 0 || m_pFFT == nullptr)
        throw std::bad_alloc();

    m_afWindow.resize((size_t) m_iWindowLength);
    double sum = 0.0;
    for (int i = 0; i < m_iWindowLength; ++i)
    {
        // Offsetting by half a sample makes the Hann window symmetric about its centre with no
        // zero end points.
        m_afWindow[(size_t) i] = (float) (0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / m_iWindowLength));
        sum += m_afWindow[(size_t) i];
    }
    // Amplitude of a sine, whatever the window's length.
    for (float& w : m_afWindow)
        w = (float) (w * 2.0 / sum);
    m_afFrame.assign((size_t) m_iFFTLength, 0.0f);
    m_afMagnitude.assign((size_t) m_iFFTLength / 2 + 1, 0.0f);

    const float binHz = (float) kInternalRate / (float) m_iFFTLength;
    const int nyquistBin = m_iFFTLength / 2;
    for (int b = 0; b < kNumBands; ++b)
    {
        const double note = kLowestNote + b;
        // Band b covers note 24+b plus or minus half a semitone, over bins ceil(low) to
        // ceil(high)-1. Low bands narrower than one bin end up with first == end and are read by
        // interpolation at their centre instead.
        const float low = noteHz(note - 0.5) / binHz, high = noteHz(note + 0.5) / binHz;
        int first = (int) std::ceil(low), end = (int) std::ceil(high);
        float centre = noteHz(note) / binHz;
        if (centre >= (float) nyquistBin)
            first = end = 0, centre = -1.0f; // above the rate: always silent
        end = std::min(end, nyquistBin + 1);
        m_aiBandFirst.push_back(first);
        m_aiBandEnd.push_back(std::max(first, end));
        m_afBandBin.push_back(centre);
        // Band frequencies rise with b, so the bass bands are the first m_iBassBands. Note 50
        // (about 147 Hz) is below 150 Hz and note 51 (about 156 Hz) is not, which gives 27 bass
        // bands.
        if (noteHz(note) < kBassLimitHz)
            m_iBassBands = b + 1;
    }
    // kLag+1 rows, so the row written kLag frames earlier survives until the current frame has
    // been compared with it.
    m_afBands.assign((size_t) (kLag + 1) * kNumBands, 0.0f);
    m_afChromaSum.assign(12, 0.0f);
}

void COnsetFlux::Reset()
{
    std::fill(m_afBands.begin(), m_afBands.end(), 0.0f);
    std::fill(m_afChromaSum.begin(), m_afChromaSum.end(), 0.0f);
    m_iBandRow = 0;
    m_iChromaCount = 0;
    m_afAudio.clear();
    m_llAudioStart = m_llAudioEnd = 0;
    m_llInputFrames = 0;
    if (m_pResampler != nullptr)
        ResampleReset(m_pResampler.get());
    m_iWholeFrames = 0;
    m_afFlux.clear();
    m_afBassFlux.clear();
    m_afChroma.clear();
}

void COnsetFlux::Process(const float* const* channels, int numFrames)
{
    if (numFrames <= 0)
        return;
    // Averaging rather than summing keeps the level independent of the channel count.
    const float scale = 1.0f / (float) m_iNumChannels;
    for (int done = 0; done < numFrames;)
    {
        // Blocks of at most kMaxBlock fit m_afMono, and after resampling they fit m_afResampled,
        // which is sized for kMaxBlock at the rate ratio plus a margin.
        const int n = std::min(kMaxBlock, numFrames - done);
        std::fill(m_afMono.begin(), m_afMono.begin() + n, 0.0f);
        for (int ch = 0; ch < m_iNumChannels; ++ch)
            for (int i = 0; i < n; ++i)
                m_afMono[(size_t) i] += channels[ch][done + i] * scale;
        append(m_afMono.data(), n);
        done += n;
    }
    m_llInputFrames += numFrames;
    analyseWholeFrames();
    // Keep what the next frame still needs.
    const long long next = internalCentre(NumFrames()) - m_iWindowLength / 2;
    // The start is trimmed only once more than four windows can be freed, which keeps erase calls
    // rare; m_llAudioStart keeps absolute positions valid.
    const long long drop = std::min<long long>(next - m_llAudioStart, (long long) m_afAudio.size());
    if (drop > 4 * m_iWindowLength)
    {
        m_afAudio.erase(m_afAudio.begin(), m_afAudio.begin() + (long) drop);
        m_llAudioStart += drop;
    }
}

void COnsetFlux::analyseWholeFrames()
{
    // A frame is analysed only when its whole window lies inside the audio received so far.
    while (internalCentre(NumFrames()) - m_iWindowLength / 2 + m_iWindowLength <= m_llAudioEnd)
        analyseFrame();
}

void COnsetFlux::append(const float* mono, int numFrames)
{
    if (m_pResampler == nullptr)
    {
        m_afAudio.insert(m_afAudio.end(), mono, mono + numFrames);
        m_llAudioEnd += numFrames;
        return;
    }
    const int made = Resample(m_pResampler.get(), mono, m_afResampled.data(), 1, numFrames, (float) m_iSampleRate,
                              (float) kInternalRate);
    // A resampler result larger than the buffer is dropped rather than copied.
    if (made > 0 && made <= (int) m_afResampled.size())
    {
        m_afAudio.insert(m_afAudio.end(), m_afResampled.begin(), m_afResampled.begin() + made);
        m_llAudioEnd += made;
    }
}

void COnsetFlux::Finish()
{
    if (m_pResampler != nullptr)
    {
        // The resampler holds back the outputs whose right wing it has not seen: zeros bring
        // them out, then the audio ends where the input did.
        const long long end = (long long) std::llround((double) m_llInputFrames * kInternalRate / m_iSampleRate);
        std::fill(m_afMono.begin(), m_afMono.end(), 0.0f);
        // Zero blocks are fed until the internal-rate length matching the input is reached, up to
        // 64 blocks; any overshoot is cut off below.
        for (int guard = 0; m_llAudioEnd < end && guard < 64; ++guard)
            append(m_afMono.data(), kMaxBlock);
        if (m_llAudioEnd > end)
        {
            const long long cut = std::min<long long>(m_llAudioEnd - end, (long long) m_afAudio.size());
            m_afAudio.resize(m_afAudio.size() - (size_t) cut);
            m_llAudioEnd -= cut;
        }
    }
    analyseWholeFrames();
    // Frames whose window runs past the end are made here only.
    m_iWholeFrames = NumFrames();
    // Tail frames whose window runs past the end still get analysed; the bounds check in
    // analyseFrame fills their missing samples with zeros.
    while (internalCentre(NumFrames()) < m_llAudioEnd)
        analyseFrame();
    // A final incomplete chroma group is averaged over the frames it actually holds.
    if (m_iChromaCount > 0)
    {
        for (int c = 0; c < 12; ++c)
            m_afChroma.push_back(m_afChromaSum[(size_t) c] / (float) m_iChromaCount);
        std::fill(m_afChromaSum.begin(), m_afChromaSum.end(), 0.0f);
        m_iChromaCount = 0;
    }
}

void COnsetFlux::analyseFrame()
{
    const long long start = internalCentre(NumFrames()) - m_iWindowLength / 2;
    std::fill(m_afFrame.begin(), m_afFrame.end(), 0.0f);
    for (int i = 0; i < m_iWindowLength; ++i)
    {
        const long long at = start + i - m_llAudioStart;
        if (at >= 0 && at < (long long) m_afAudio.size())
            m_afFrame[(size_t) i] = m_afAudio[(size_t) at] * m_afWindow[(size_t) i];
    }
    m_pFFT->tezfFFT(m_afFrame.data(), m_afFrame.data());
    const int half = m_iFFTLength / 2;
    // The packed spectrum keeps the real DC value in element 0 and the real Nyquist value in
    // element 1; the other bins are found through tezReIdx and tezImIdx.
    m_afMagnitude[0] = std::fabs(m_afFrame[0]);
    m_afMagnitude[(size_t) half] = std::fabs(m_afFrame[1]);
    for (int k = 1; k < half; ++k)
    {
        const float re = m_afFrame[(size_t) tezReIdx(k, m_iFFTLength)];
        const float im = m_afFrame[(size_t) tezImIdx(k, m_iFFTLength)];
        m_afMagnitude[(size_t) k] = std::sqrt(re * re + im * im);
    }

    const int row = m_iBandRow;
    // The oldest row of the ring is the one the next frame overwrites; until kLag frames exist, it
    // still holds the zeros from construction or Reset.
    const int old = (row + 1) % (kLag + 1); // kLag frames ago
    float* bands = &m_afBands[(size_t) row * kNumBands];
    const float* before = &m_afBands[(size_t) old * kNumBands];
    float loudest = 0.0f;
    for (int b = 0; b < kNumBands; ++b)
    {
        float amplitude = 0.0f;
        const int first = m_aiBandFirst[(size_t) b], end = m_aiBandEnd[(size_t) b];
        if (end > first)
        {
            for (int k = first; k < end; ++k)
                amplitude += m_afMagnitude[(size_t) k];
            amplitude /= (float) (end - first);
        }
        else if (m_afBandBin[(size_t) b] >= 0.0f)
        {
            const float at = m_afBandBin[(size_t) b];
            // Clamping to half-1 keeps k+1 within the Nyquist bin.
            const int k = std::min(half - 1, (int) at);
            const float frac = at - (float) k;
            amplitude = (1.0f - frac) * m_afMagnitude[(size_t) k] + frac * m_afMagnitude[(size_t) k + 1];
        }
        bands[b] = amplitude;
        loudest = std::max(loudest, amplitude);
    }
    for (int b = 0; b < kNumBands; ++b)
        bands[b] = std::log1p(kCompression * std::max(bands[b], kRelativeFloor * loudest));
    float flux = 0.0f, bassFlux = 0.0f;
    for (int b = 0; b < kNumBands; ++b)
    {
        // The reference is the largest of the same band and its two neighbours in the older frame,
        // so a tone that drifts by one semitone shows no rise.
        float reference = before[b];
        if (b > 0)
            reference = std::max(reference, before[b - 1]);
        if (b + 1 < kNumBands)
            reference = std::max(reference, before[b + 1]);
        const float rise = std::max(0.0f, bands[b] - reference);
        flux += rise;
        if (b < m_iBassBands)
            bassFlux += rise;
    }
    // Advancing the ring makes the next frame compare against the row one kLag younger than this
    // one.
    m_iBandRow = (row + 1) % (kLag + 1);
    m_afFlux.push_back(flux);
    m_afBassFlux.push_back(bassFlux);

    for (int note = kChromaLowestNote; note <= kChromaHighestNote; ++note)
        m_afChromaSum[(size_t) (note % 12)] += bands[note - kLowestNote];
    if (++m_iChromaCount == kFramesPerChroma)
    {
        for (int c = 0; c < 12; ++c)
            m_afChroma.push_back(m_afChromaSum[(size_t) c] / (float) kFramesPerChroma);
        std::fill(m_afChromaSum.begin(), m_afChromaSum.end(), 0.0f);
        m_iChromaCount = 0;
    }
}
