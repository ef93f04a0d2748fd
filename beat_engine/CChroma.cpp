/*
 * Builds a 12-value pitch-class profile from mono audio that arrives in chunks of any size.
 * Process copies samples into a buffer, and analyseBufferedFrames cuts that buffer into
 * Hann-windowed FFT frames one hop apart. analyseFrame keeps only the magnitude peaks that pass a
 * band threshold, a local-maximum test and, after the first frame, a phase-based frequency check,
 * and adds them per bin to an accumulator that GetResults reads. GetResults flushes pending
 * frames, folds the per-bin averages into pitch classes over six octaves and normalises them, then
 * starts a new stretch by zeroing the frame count and dropping buffered samples.
 */
#include "beat_engine/CChroma.h"

#include "dsp/CtezfFFT_If.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Bin indices at which a new per-band threshold starts; the last band runs from bin 800 to the top
// of the half spectrum, whatever the sample rate.
constexpr int kBandEdges[] = { 0, 28, 60, 100, 158, 254, 440, 800 };
constexpr int kNumBandEdges = sizeof(kBandEdges) / sizeof(kBandEdges[0]);
constexpr int kLowestOctave = 3;
constexpr int kHighestOctave = 8;
constexpr float kLowerBinEdge = 0.97153f;
constexpr float kUpperBinEdge = 1.02930f;

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n)
        power *= 2;
    return power;
}

// Below 44.1 kHz the length steps by sample rate. From 44.1 kHz up it is 4096 times the power of
// two at or above floor(sampleRate / 44100): 44100 and 48000 give 4096, while 88200 and 96000 give
// 8192.
int frameLengthFor(int sampleRate)
{
    if (sampleRate < 11025)
        return 512;
    if (sampleRate < 22050)
        return 1024;
    if (sampleRate < 44100)
        return 2048;
    return 4096 * nextPowerOfTwo((int) std::floor((float) sampleRate / 44100.0f + 1e-5f));
}

// Phase of bin k of an interleaved packed spectrum, as the vector library's phase routine.
float phaseOf(const float* packed, int k)
{
    if (k == 0)
        return kPi;
    const float re = packed[2 * k];
    const float im = packed[2 * k + 1];
    // A real part of exactly 0 gives pi/2 for any non-zero imaginary part, whatever its sign.
    if (re == 0.0f)
        return im != 0.0f ? kPi / 2.0f : 0.0f;
    return std::atan2(im, re);
}

float centreFrequency(int pitchClass, int octave)
{
    // Equal-tempered centre of a pitch class (C = 0) in an octave, counted up from 16.351597 Hz;
    // pitch class 9 in octave 4 gives 16.35 * 2^4.75, about 440 Hz.
    return 16.351597f * std::pow(2.0f, (float) (100 * pitchClass + 1200 * octave) / 1200.0f);
}

// Rounds to the nearest bin: 440 Hz with a 4096-point frame at 44100 Hz gives 40.87 + 0.5, so bin
// 41.
int binOf(float frequencyHz, int frameLength, int sampleRate, int numBins)
{
    // Bins beyond the accumulated half spectrum do not exist.
    return std::min(numBins - 1, (int) (frequencyHz * (float) frameLength / (float) sampleRate + 0.5f));
}
}

CChroma::CChroma(int sampleRate, int numChannels)
    : m_iSampleRate(sampleRate), m_iFrameLength(frameLengthFor(sampleRate)),
      m_iHopSize((int) ((float) sampleRate * 0.02322f + 0.5f)), m_iNumBins(m_iFrameLength / 2)
{
    (void) numChannels;
    tezVecLibDispatcher(-1);
    // The hop is about 23.22 ms of samples (1024 at 44100 Hz). Clamping it to 1..frame length
    // means each analysed frame moves the read position forward and no samples fall between
    // frames.
    m_iHopSize = std::max(1, std::min(m_iHopSize, m_iFrameLength));
    // At least two frames of room: each analysis pass leaves fewer than a frame buffered, so
    // Process always finds at least a frame of free space.
    m_afBuffer.allocate(2 * std::max(m_iFrameLength, 4096));
    m_afSpectrum.allocate(m_iFrameLength);
    m_afPreviousSpectrum.allocate(m_iFrameLength);
    m_afMagnitude.allocate(m_iNumBins);
    m_afAccumulated.allocate(m_iNumBins);
    // Bins above the highest one folded into the profile never matter.
    m_iHighestUsedBin =
        binOf(centreFrequency(11, kHighestOctave) * kUpperBinEdge, m_iFrameLength, sampleRate, m_iNumBins);
    if (tezCreateInto(m_pFFT, tezfFFTCreateInstance, m_iFrameLength, 1, kFftWindowHann) != 0 || m_pFFT == nullptr)
        throw std::bad_alloc();
}

CChroma::~CChroma() = default;

void CChroma::Process(const float* mono, int numSamples)
{
    while (numSamples > 0)
    {
        // Copies at most the free space. Because the analysis after each copy leaves fewer than a
        // frame buffered, part is never 0 and the loop always ends.
        const int part = std::min(numSamples, m_afBuffer.size() - m_iBuffered);
        std::memcpy(m_afBuffer.data() + m_iBuffered, mono, sizeof(float) * (size_t) part);
        m_iBuffered += part;
        mono += part;
        numSamples -= part;
        analyseBufferedFrames();
    }
}

void CChroma::analyseBufferedFrames()
{
    // Frames are read where they lie; what remains moves to the front once.
    int start = 0;
    while (m_iBuffered - start >= m_iFrameLength)
    {
        analyseFrame(m_afBuffer.data() + start);
        start += m_iHopSize;
    }
    if (start > 0)
    {
        m_iBuffered -= start;
        std::memmove(m_afBuffer.data(), m_afBuffer.data() + start, sizeof(float) * (size_t) m_iBuffered);
    }
}

void CChroma::analyseFrame(const float* frame)
{
    // Swapping first leaves the last frame's spectrum in m_afPreviousSpectrum for the phase test,
    // without a copy.
    std::swap(m_afSpectrum, m_afPreviousSpectrum);
    float* spectrum = m_afSpectrum.data();
    const float* previous = m_afPreviousSpectrum.data();
    m_pFFT->tezfFFT(spectrum, frame);
    float* magnitude = m_afMagnitude.data();
    tezfCompAbs(magnitude, spectrum, m_iNumBins);

    const int numBins = m_iNumBins;
    float overallMean = 0.0f;
    tezfRealCalcMean(magnitude, &overallMean, numBins);
    // The first frame of a stretch has no previous phase to compare with, so the frequency check
    // is skipped for it.
    const bool hasPreviousFrame = m_iNumFrames > 0;
    const float hop = (float) m_iHopSize;
    const float fs = (float) m_iSampleRate;
    // Spacing is half the sample rate over numBins - 1; a peak passes the phase test when its
    // instantaneous frequency lies within half a spacing of i spacings.
    const float binSpacing = (fs / 2.0f) / (float) (numBins - 1);
    const float tolerance = binSpacing * 0.5f;

    int band = 0;
    int bandEnd = 0;
    float threshold = overallMean;
    const int lastBin = std::min(numBins - 1, m_iHighestUsedBin);
    for (int i = 0; i <= lastBin; ++i)
    {
        // Entering a new band recomputes that band's mean magnitude; the threshold is the larger
        // of this mean and the mean over all bins.
        if (i == bandEnd && band < kNumBandEdges)
        {
            const int bandStart = kBandEdges[band];
            bandEnd = band + 1 < kNumBandEdges ? std::min(numBins, kBandEdges[band + 1]) : numBins;
            float bandMean = 0.0f;
            tezfRealCalcMean(magnitude + bandStart, &bandMean, bandEnd - bandStart);
            threshold = std::max(overallMean, bandMean);
            ++band;
        }
        const float value = magnitude[i];
        // Written negated so that a NaN magnitude is skipped as well.
        if (! (value >= threshold))
            continue;
        // Interior bins must rise by at least 0.001 over two bins on each side; the two outermost
        // bins at either end need only the threshold.
        if (i >= 2 && i <= numBins - 3)
        {
            if (! (value - magnitude[i - 1] >= 0.001f && value - magnitude[i + 1] >= 0.001f
                   && magnitude[i - 1] - magnitude[i - 2] >= 0.001f && magnitude[i + 1] - magnitude[i + 2] >= 0.001f))
                continue;
        }
        if (hasPreviousFrame)
        {
            // Phase advance of a sinusoid exactly at bin i over one hop; the wrapped deviation
            // from it gives the true frequency fs * (wrapped + expected) / (2 pi hop).
            const float expected = kTwoPi * (float) i * hop / (float) m_iFrameLength;
            const float advance = phaseOf(spectrum, i) - phaseOf(previous, i) - expected;
            float wrapped = 0.0f;
            tezfPrincArg(&wrapped, &advance, 1);
            const float instantaneous = fs * (wrapped + expected) / (kTwoPi * hop);
            if (std::fabs(instantaneous - binSpacing * (float) i) > tolerance)
                continue;
        }
        m_afAccumulated[i] += value;
    }
    ++m_iNumFrames;
}

void CChroma::GetResults(float* profile12)
{
    analyseBufferedFrames();
    // With no frames, the profile from the previous call is returned unchanged.
    if (m_iNumFrames > 0)
    {
        float* accumulated = m_afAccumulated.data();
        const float scale = 1.0f / (float) m_iNumFrames;
        for (int i = 0; i < m_iNumBins; ++i)
        {
            const float average = accumulated[i] * scale;
            // Average magnitude per frame, squared, so the folding below sums powers and the
            // square root turns the sum back into an amplitude.
            accumulated[i] = average * average;
        }
        float largest = 0.0f;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        {
            float sum = 0.0f;
            for (int octave = kLowestOctave; octave <= kHighestOctave; ++octave)
            {
                const float centre = centreFrequency(pitchClass, octave);
                // Each pitch class sums the bins from centre * kLowerBinEdge to centre *
                // kUpperBinEdge. At 44100 Hz with 4096 points, pitch class 9 of octave 4 (about
                // 440 Hz) covers bins 40 to 42.
                const int from = binOf(centre * kLowerBinEdge, m_iFrameLength, m_iSampleRate, m_iNumBins);
                const int to = binOf(centre * kUpperBinEdge, m_iFrameLength, m_iSampleRate, m_iNumBins);
                for (int bin = from; bin <= to; ++bin)
                    sum += accumulated[bin];
            }
            m_afProfile[pitchClass] = std::sqrt(sum);
            largest = std::max(largest, m_afProfile[pitchClass]);
        }
        // A silent stretch keeps every value at 0 instead of dividing by zero.
        if (largest > 0.0f)
            for (float& value : m_afProfile)
                value /= largest;
    }
    std::memcpy(profile12, m_afProfile, sizeof(m_afProfile));
    // Samples still buffered belong to the old stretch and are dropped. The stored spectrum stays,
    // but the zero frame count keeps it out of the next frame's phase test.
    m_afAccumulated.clear();
    m_iNumFrames = 0;
    m_iBuffered = 0;
}

void CChroma::Reset()
{
    // Unlike GetResults, this also zeroes the stored profile, so a following GetResults with no
    // frames returns zeros.
    m_afAccumulated.clear();
    m_afSpectrum.clear();
    m_afPreviousSpectrum.clear();
    m_iNumFrames = 0;
    m_iBuffered = 0;
    std::fill(std::begin(m_afProfile), std::end(m_afProfile), 0.0f);
}
