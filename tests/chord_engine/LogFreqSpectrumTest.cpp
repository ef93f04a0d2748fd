/*
 * Checks the log-frequency spectrum that maps 4096-sample frames at 11025 Hz onto bins three to a
 * semitone. It covers the bin count and centre frequencies of a configuration, where each bin's
 * FFT kernel sits, and that process gives exactly each kernel's dot product with the scaled FFT
 * magnitudes. It also covers how process treats silence, loudness and pure tones. The spectrum
 * tests each build their own spectrum and call initialize before process or getKernel, and the
 * anonymous-namespace helpers supply the configuration and convert sample containers.
 */
#include "chord_engine/LogFreqSpectrum.h"
#include "chord_engine/PitchExtraction.h"
#include "dsp/CtezfFFT_If.h"
#include "support/ChordTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
// Built from the PitchExtraction range constants; with numOctaves at kNumOctaves it gives 256
// bins, and a test that needs another span copies it and edits that field.
LogFreqSpectrum::Config pitchExtractionConfig()
{
    LogFreqSpectrum::Config config;
    config.sampleRate = 11025.0f;
    config.minFreq = Lumo::PitchExtraction::kMinFreq;
    config.numOctaves = Lumo::PitchExtraction::kNumOctaves;
    config.binsPerSemitone = 3;
    config.fftLength = 4096;
    return config;
}

Vector<float> toVector(const std::vector<float>& samples)
{
    Vector<float> v(int(samples.size()));
    std::copy(samples.begin(), samples.end(), v.data());
    return v;
}

int argMax(const Vector<float>& v)
{
    // Index of the first largest value: std::max_element keeps the first of equal maxima, so a tie
    // goes to the lower bin.
    return int(std::max_element(v.begin(), v.end()) - v.begin());
}
}

TEST(LogFreqSpectrumConfig, BinCountFollowsSpanAndResolution)
{
    EXPECT_EQ(pitchExtractionConfig().getNumFreqBins(), 256);
    EXPECT_EQ(LogFreqSpectrum::Config().getNumFreqBins(), 144);
    // 255 − 147 = 108 bins, which at three per semitone is 36 semitones or three octaves, so 440
    // Hz at bin 147 gives 440 × 8 = 3520 Hz at bin 255.
    EXPECT_NEAR(pitchExtractionConfig().getFrequency(255), 3520.0f, 0.01f);
    EXPECT_NEAR(pitchExtractionConfig().getFrequency(147), 440.0f, 0.001f);
}

TEST(LogFreqSpectrum, KernelsStayBelowNyquistAndCoverTheirCentre)
{
    LogFreqSpectrum spectrum;
    ASSERT_TRUE(spectrum.initialize(pitchExtractionConfig()));
    // One FFT bin is 11025 / 4096 ≈ 2.69 Hz, and 2048 bins reach the Nyquist frequency, so a
    // kernel must end at or before index 2048.
    const float binHz = 11025.0f / 4096.0f;
    for (int k = 0; k < 256; ++k)
    {
        const auto& kernel = spectrum.getKernel(k);
        ASSERT_GT(kernel.numBins, 0) << "bin " << k;
        EXPECT_LE(kernel.firstBin + kernel.numBins, 2048) << "bin " << k;
        const float centreFftBin = pitchExtractionConfig().getFrequency(k) / binHz;
        EXPECT_LE(float(kernel.firstBin), centreFftBin) << "bin " << k;
        EXPECT_GE(float(kernel.firstBin + kernel.numBins - 1), centreFftBin) << "bin " << k;
    }
}

// Each bin is its kernel's dot product with the FFT magnitudes, its products added in order,
// however many kernels are summed side by side: bit for bit, with bin counts that are and are
// not a multiple of four.
TEST(LogFreqSpectrum, EachBinIsItsKernelsPlainDotProduct)
{
    for (float octaves : { Lumo::PitchExtraction::kNumOctaves, 5.05f })
    {
        auto config = pitchExtractionConfig();
        config.numOctaves = octaves;
        LogFreqSpectrum spectrum;
        ASSERT_TRUE(spectrum.initialize(config));
        const int numBins = config.getNumFreqBins();

        // Fixed seed, so the frame, and with it the bit-for-bit comparison, is the same on every
        // run.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
        Vector<float> frame(4096), out(numBins);
        for (float& s : frame)
            s = sample(random);
        spectrum.process(out, frame);

        tezfFFTHandle fft;
        // The reference repeats the spectrum's steps by hand: a Hann-windowed 4096-point FFT in
        // place, the absolute values of the 2048 complex bins, then scaling by 2 / 4096.
        ASSERT_EQ(tezCreateInto(fft, tezfFFTCreateInstance, 4096, 1, kFftWindowHann), 0);
        std::vector<float> packed(frame.begin(), frame.end()), magnitudes(2048);
        fft->tezfFFT(packed.data(), packed.data());
        tezfCompAbs(magnitudes.data(), packed.data(), 2048);
        tezfRealMulC_I(magnitudes.data(), 2.0f / 4096.0f, 2048);
        int differing = 0;
        for (int k = 0; k < numBins; ++k)
        {
            const auto& kernel = spectrum.getKernel(k);
            float expected = 0.0f;
            for (int i = 0; i < kernel.numBins; ++i)
                expected += magnitudes[size_t(kernel.firstBin + i)] * kernel.weights[i];
            // memcmp compares bit patterns, so a difference in the last bit of a sum or in the
            // sign of a zero also counts.
            differing += std::memcmp(&expected, &out[k], sizeof(float)) != 0;
        }
        EXPECT_EQ(differing, 0) << numBins << " bins";
    }
}

TEST(LogFreqSpectrum, SilenceGivesZeros)
{
    LogFreqSpectrum spectrum;
    ASSERT_TRUE(spectrum.initialize(pitchExtractionConfig()));
    Vector<float> frame(4096), out(256);
    // Filled with −1 first, so the zero check also proves that process writes every bin.
    out.fill(-1.0f);
    spectrum.process(out, frame);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(LogFreqSpectrum, IsLinearInTheAmplitude)
{
    LogFreqSpectrum spectrum;
    ASSERT_TRUE(spectrum.initialize(pitchExtractionConfig()));
    const auto tone = ChordTestSignals::makeSine(11025.0, 311.0, 4096, 0.25f);
    auto loud = tone;
    for (auto& s : loud)
        s *= 2.0f;

    Vector<float> quietOut(256), loudOut(256);
    spectrum.process(quietOut, toVector(tone));
    spectrum.process(loudOut, toVector(loud));
    // The allowed error is 1e-5 of the louder value, or 1e-5 absolute where that value is below 1.
    for (int k = 0; k < 256; ++k)
        // Doubling is exact in float except for the rounding of the FFT sums.
        EXPECT_NEAR(loudOut[k], 2.0f * quietOut[k], 1e-5f * std::max(1.0f, loudOut[k])) << "bin " << k;
}

class LogFreqSpectrumTonePeak : public ::testing::TestWithParam<int>
{
};

TEST_P(LogFreqSpectrumTonePeak, ToneOnABinCentrePeaksOnThatBin)
{
    const int bin = GetParam();
    LogFreqSpectrum spectrum;
    ASSERT_TRUE(spectrum.initialize(pitchExtractionConfig()));
    // For bin 147 this is 440 Hz; the sine is generated exactly at the bin's centre frequency.
    const double hz = double(pitchExtractionConfig().getFrequency(bin));
    Vector<float> out(256);
    spectrum.process(out, toVector(ChordTestSignals::makeSine(11025.0, hz, 4096)));
    EXPECT_EQ(argMax(out), bin);
}

// Low bins are narrower than an FFT bin, so only tones from about 90 Hz up are resolved to a third of a semitone.
INSTANTIATE_TEST_SUITE_P(Bins, LogFreqSpectrumTonePeak, ::testing::Values(75, 100, 146, 147, 148, 200, 250));
