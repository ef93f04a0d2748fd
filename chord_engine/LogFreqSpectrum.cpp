/*
 * Maps one frame's FFT magnitudes onto log-spaced frequency bins, with one precomputed weight
 * kernel per output bin. initialize copies the Config, creates one Kernel per bin, creates the FFT
 * and buffers, then computeKernels fills the weights; process needs a successful initialize first.
 * process copies the frame, transforms it in place, takes magnitudes of the lower half scaled by
 * 2/N, and dots each kernel with its span of those magnitudes. reset drops the kernels and the FFT
 * handle.
 */
#include "chord_engine/LogFreqSpectrum.h"

#include "dsp/CtezfFFT_If.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPi = 6.2831855f;
// Dividing a natural log by ln 2 gives log base 2, which is what turns frequencies into octaves
// throughout.
const float kLn2 = 0.6931472f;
}

int LogFreqSpectrum::Config::getNumFreqBins() const
{
    // With the defaults, 3 × 12 × 4 = 144 bins. The + 0.5 rounds a fractional octave count to the
    // nearest bin.
    return int(float(binsPerSemitone * 12) * numOctaves + 0.5f);
}

float LogFreqSpectrum::Config::getFrequency(int binIndex) const
{
    // Bin k sits k/(12 × binsPerSemitone) octaves above minFreq. With the defaults, bin 36 is 220
    // Hz.
    return minFreq * std::pow(2.0f, float(binIndex) / float(12 * binsPerSemitone));
}

float LogFreqSpectrum::Config::computeBinIndex(float hz) const
{
    // This is the inverse of getFrequency and returns a fractional index; with the defaults, 220
    // Hz gives 36.
    return std::log(hz / minFreq) * float(12 * binsPerSemitone) / kLn2;
}

void LogFreqSpectrum::Config::computeSemitoneRange(int binIndex, int& fineLo, int& fineHi) const
{
    const float binsPerOctave = float(12 * binsPerSemitone);
    const float centre = getFrequency(binIndex);
    const float lo = centre * std::pow(2.0f, -1.0f / binsPerOctave);
    const float hi = centre * std::pow(2.0f, 1.0f / binsPerOctave);
    const float fineLength = float(getOversampledFftLength());
    // Fine index j stands for j × sampleRate / fineLength Hz, and ceil and floor keep only indices
    // inside [lo, hi]. At 44100 Hz with the defaults, bin 0 (110 Hz) spans about 107.9 to 112.1
    // Hz, which is fine indexes 3207..3332.
    fineLo = int(std::ceil(lo * fineLength / sampleRate));
    fineHi = int(std::floor(hi * fineLength / sampleRate));
}

void LogFreqSpectrum::Config::computeReducedKernelRange(int fineLo, int fineHi, int& firstBin, int& lastBin) const
{
    // Widens outward to whole FFT bins. In the 44100 Hz example, 3207/80 floors to 40 and 3332/80
    // ceils to 42, so FFT bins 40..42.
    firstBin = int(std::floor(float(fineLo) / float(oversampling)));
    lastBin = int(std::ceil(float(fineHi) / float(oversampling)));
}

Vector<float>::Section LogFreqSpectrum::Kernel::getRelevantSection(const Vector<float>& spectrum) const
{
    // The section starts at firstBin and is numBins long, so it lines up element by element with
    // weights.
    return Vector<float>::Section(const_cast<Vector<float>&>(spectrum), firstBin, numBins);
}

LogFreqSpectrum::LogFreqSpectrum() = default;

LogFreqSpectrum::~LogFreqSpectrum()
{
    reset();
}

void LogFreqSpectrum::reset()
{
    kernels.clear();
    fft = nullptr;
}

bool LogFreqSpectrum::initialize(const Config& newConfig)
{
    // Resetting first makes a repeated initialize start empty. It also means a failure leaves
    // neither kernels nor a handle behind.
    reset();
    config = newConfig;

    const int numKernels = config.getNumFreqBins();
    for (int k = 0; k < numKernels; ++k)
        kernels.push_back(std::make_unique<Kernel>());

    // A non-zero result or a null handle both count as failure.
    if (tezCreateInto(fft, tezfFFTCreateInstance, config.fftLength, 1, kFftWindowHann) != 0 || fft == nullptr)
    {
        reset();
        return false;
    }
    // spectrum holds all N values because the FFT works in place; magnitudes holds the N/2 bins
    // that kernels may read.
    spectrum.allocate(config.fftLength, true);
    magnitudes.allocate(config.fftLength / 2, true);
    // Must run after the kernels vector is filled, because it writes into each existing Kernel.
    computeKernels();
    return true;
}

void LogFreqSpectrum::computeKernels()
{
    const int oversampling = config.oversampling;
    const float fineLength = float(config.getOversampledFftLength());
    const float binsPerOctave = float(12 * config.binsPerSemitone);

    // Interpolation window around each FFT bin on the fine grid: 1 on the bin,
    // 0 one FFT bin away on either side.
    Vector<float> interpolation;
    // There are 2 × oversampling - 1 taps; tap i sits i + 1 - oversampling fine steps from an FFT
    // bin. With oversampling 80 that is 159 taps, index 79 is the bin itself with value 1, and the
    // value tends to 0 at ±80 steps.
    interpolation.allocate(2 * oversampling - 1, true);
    for (int i = 0; i < 2 * oversampling - 1; ++i)
        interpolation[i] = 0.5f * std::cos(kTwoPi * float(i + 1 - oversampling) / float(2 * oversampling)) + 0.5f;

    Vector<float> logWindow;
    for (size_t k = 0; k < kernels.size(); ++k)
    {
        Kernel& kernel = *kernels[k];
        const float centre = config.getFrequency(int(k));
        int fineLo = 0, fineHi = 0, first = 0, last = 0;
        config.computeSemitoneRange(int(k), fineLo, fineHi);
        config.computeReducedKernelRange(fineLo, fineHi, first, last);

        const int fineCount = fineHi - fineLo + 1;
        // At least one element is allocated, even when the fine range is empty.
        logWindow.allocate(std::max(fineCount, 1), true);
        const float logCentre = std::log(centre) / kLn2;
        for (int j = fineLo; j <= fineHi; ++j)
        {
            const float nu = float(j) * config.sampleRate / fineLength;
            // Raised cosine in log2 frequency: it is 1 at the centre and reaches 0 one bin
            // (1/binsPerOctave octave) away on either side.
            const float shape =
                0.5f * std::cos((std::log(nu) / kLn2 - logCentre) * binsPerOctave * kTwoPi * 0.5f) + 0.5f;
            // nu × ln2 / binsPerOctave is the width in Hz of one log bin at nu. Dividing by it
            // weights spectral density rather than raw magnitude.
            logWindow[j - fineLo] = shape / (nu * kLn2 / binsPerOctave);
        }

        // Keep every kernel inside the magnitudes (bins 0 .. N/2-1).
        first = std::max(first, 0);
        last = std::min(last, config.fftLength / 2 - 1);
        kernel.firstBin = first;
        // If clamping leaves last < first, the kernel gets zero bins and its output is 0.
        kernel.numBins = std::max(last - first + 1, 0);
        kernel.weights.allocate(kernel.numBins, true);
        for (int i = 0; i < kernel.numBins; ++i)
        {
            const int fftBin = first + i;
            // c + 1 is the fine index of tap 0, so tap oversampling - 1 falls on fftBin ×
            // oversampling. from and to intersect the taps with the window's fine range. For bin
            // 40 with fineLo 3207, c is 3120 and the first tap used is 3207 - 3121 = 86.
            const int c = (fftBin - 1) * oversampling;
            const int from = std::max(fineLo, c + 1);
            const int to = std::min((fftBin + 1) * oversampling, fineHi + 1) - 1;
            float weight = 0.0f;
            // An FFT bin whose taps miss the window entirely gets weight 0.
            if (to >= from)
                tezfRealDotProduct(interpolation.data() + (from - c - 1), logWindow.data() + (from - fineLo), &weight,
                                   to - from + 1);
            kernel.weights[i] = weight;
        }
    }
}

void LogFreqSpectrum::process(Vector<float>& out, const Vector<float>& frame)
{
    const int n = config.fftLength;
    float* buffer = spectrum.data();
    // frame must hold at least fftLength samples.
    std::copy(frame.data(), frame.data() + n, buffer);
    fft->tezfFFT(buffer, buffer);
    tezfCompAbs(magnitudes.data(), buffer, n / 2);
    // Scaling by 2/N makes the magnitudes independent of the FFT length.
    tezfRealMulC_I(magnitudes.data(), 2.0f / float(n), n / 2);

    // Four kernels side by side: each sum still adds its products in order, but four sums that
    // do not wait for each other keep the processor busy where one waits for every addition.
    const float* m = magnitudes.data();
    size_t k = 0;
    for (; k + 4 <= kernels.size(); k += 4)
    {
        const Kernel* four[4] = { kernels[k].get(), kernels[k + 1].get(), kernels[k + 2].get(), kernels[k + 3].get() };
        const float* spectra[4];
        const float* weights[4];
        float sums[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        int common = four[0]->numBins;
        for (int c = 0; c < 4; ++c)
        {
            spectra[c] = m + four[c]->firstBin;
            weights[c] = four[c]->weights.data();
            common = std::min(common, four[c]->numBins);
        }
        for (int i = 0; i < common; ++i)
            for (int c = 0; c < 4; ++c)
                sums[c] += spectra[c][i] * weights[c][i];
        for (int c = 0; c < 4; ++c)
        {
            for (int i = common; i < four[c]->numBins; ++i)
                sums[c] += spectra[c][i] * weights[c][i];
            out[int(k) + c] = sums[c];
        }
    }
    // The last kernelCount % 4 kernels, fewer than four, use a single dot product each. out must
    // hold getNumFreqBins() values.
    for (; k < kernels.size(); ++k)
    {
        const Kernel& kernel = *kernels[k];
        float value = 0.0f;
        tezfRealDotProduct(m + kernel.firstBin, kernel.weights.data(), &value, kernel.numBins);
        out[int(k)] = value;
    }
}
