#pragma once

#include "dsp/Vector.h"
#include "dsp/tezVecLib.h"

#include <memory>
#include <vector>

// Magnitude spectrum of one frame mapped onto a logarithmic frequency axis.
// Each output bin is the dot product of the FFT magnitudes with a precomputed
// kernel: a raised-cosine window one bin wide on either side in log frequency,
// divided by the local bandwidth (so it integrates spectral density), sampled
// on an oversampled frequency grid and interpolated onto the FFT bins.
class LogFreqSpectrum
{
public:
    struct Config
    {
        float sampleRate = -1.0f;
        float minFreq = 110.0f; // Hz of bin 0
        float numOctaves = 4.0f;
        int binsPerSemitone = 3;
        int fftLength = 16384;
        int oversampling = 80;

        int getNumFreqBins() const;
        float getMinFrequency() const { return minFreq; }
        float getFrequency(int binIndex) const;
        float getNumOctaves() const { return numOctaves; }
        int getOversampledFftLength() const { return oversampling * fftLength; }
        float computeBinIndex(float hz) const;
        // Fine-grid range [lo, hi] covered by the window of bin k.
        void computeSemitoneRange(int binIndex, int& fineLo, int& fineHi) const;
        // FFT-bin range [first, last] touched by a fine-grid range.
        void computeReducedKernelRange(int fineLo, int fineHi, int& firstBin, int& lastBin) const;
    };

    struct Kernel
    {
        int firstBin = 0;
        int numBins = 0;
        Vector<float> weights;

        Vector<float>::Section getRelevantSection(const Vector<float>& spectrum) const;
    };

    LogFreqSpectrum();
    ~LogFreqSpectrum();
    LogFreqSpectrum(const LogFreqSpectrum&) = delete;
    LogFreqSpectrum& operator=(const LogFreqSpectrum&) = delete;

    // Throws std::bad_alloc; false when the FFT refuses the length.
    bool initialize(const Config& config);
    // frame holds fftLength samples; out receives getNumFreqBins() values.
    void process(Vector<float>& out, const Vector<float>& frame);
    void reset();

    const Config& getConfig() const { return config; }
    const Kernel& getKernel(int binIndex) const { return *kernels[size_t(binIndex)]; }

private:
    void computeKernels();

    Config config;
    std::vector<std::unique_ptr<Kernel>> kernels;
    tezfFFTHandle fft;
    Vector<float> spectrum;
    Vector<float> magnitudes;
};
