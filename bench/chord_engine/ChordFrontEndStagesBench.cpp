// The chord engine's front end stage by stage, each iteration one minute of audio, so the
// CPU column reads as CPU time per audio minute: the resampling of 44.1 kHz to 11025 Hz,
// then per 512-sample hop the log-frequency spectrum (with its 4096-point FFT), the
// whitening, the whole pitch extraction (spectrum, whitening and both harmonic sieves), and
// the chroma folding. The vector routines in use are the dispatcher's choice for this
// processor; dsp_bench compares the variants routine by routine.

#include "chord_engine/LogFreqSpectrum.h"
#include "chord_engine/PitchExtraction.h"
#include "chord_engine/SimpleChroma.h"
#include "chord_engine/SpectralWhitening.h"
#include "dsp/Resample.h"
#include "support/ChordTestSignals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double kSeconds = 60.0;
constexpr int kHop = 512;
constexpr int kFrameLength = 4096;

std::vector<float> minuteAt(double rate)
{
    const auto pattern = ChordTestSignals::makeProgression(
        { { 0, false, 2.0 }, { 9, true, 2.0 }, { 5, false, 2.0 }, { 7, false, 2.0 } }, rate);
    std::vector<float> out(size_t(kSeconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = pattern[i % (pattern.size() - 1)];
    return out;
}

// The analysis frames of one minute at 11025 Hz: 4096 samples every 512.
const std::vector<Vector<float>>& frames()
{
    static const std::vector<Vector<float>> all = [] {
        const auto signal = minuteAt(11025.0);
        std::vector<Vector<float>> out;
        for (size_t start = 0; start + kFrameLength <= signal.size(); start += kHop)
        {
            Vector<float> frame(kFrameLength);
            std::copy(signal.begin() + long(start), signal.begin() + long(start + kFrameLength), frame.data());
            out.push_back(std::move(frame));
        }
        // The last frames of the minute are the first ones again: the count is a minute's.
        while (out.size() < size_t(kSeconds * 11025.0 / kHop))
            out.push_back(out[out.size() % 16]);
        return out;
    }();
    return all;
}

void BM_StageResample44100To11025(benchmark::State& state)
{
    const auto input = minuteAt(44100.0);
    std::vector<float> output(kHop);
    for (auto _ : state)
    {
        tezHandle<CResampleBase, &ResampleDestroyInstance> resampler;
        tezCreateInto(resampler, &ResampleCreateInstance, 6, 16384, 1, 0, 0);
        for (size_t position = 0; position + kHop <= input.size(); position += kHop)
            benchmark::DoNotOptimize(
                Resample(resampler.get(), input.data() + position, output.data(), 1, kHop, 44100.0f, 11025.0f));
    }
}

LogFreqSpectrum::Config spectrumConfig()
{
    LogFreqSpectrum::Config config;
    config.sampleRate = 11025.0f;
    config.minFreq = Lumo::PitchExtraction::kMinFreq;
    config.numOctaves = Lumo::PitchExtraction::kNumOctaves;
    config.binsPerSemitone = 3;
    config.fftLength = kFrameLength;
    return config;
}

void BM_StageLogFreqSpectrum(benchmark::State& state)
{
    LogFreqSpectrum spectrum;
    spectrum.initialize(spectrumConfig());
    Vector<float> out(Lumo::PitchExtraction::kNumTreblePitches);
    for (auto _ : state)
        for (const auto& frame : frames())
        {
            spectrum.process(out, frame);
            benchmark::DoNotOptimize(out.data());
        }
}

void BM_StageWhitening(benchmark::State& state)
{
    LogFreqSpectrum spectrum;
    spectrum.initialize(spectrumConfig());
    std::vector<Vector<float>> spectra;
    for (const auto& frame : frames())
    {
        Vector<float> out(Lumo::PitchExtraction::kNumTreblePitches);
        spectrum.process(out, frame);
        spectra.push_back(std::move(out));
    }
    SpectralWhitening whitening;
    whitening.init(Lumo::PitchExtraction::kNumTreblePitches, 0.5f, 3);
    Vector<float> out(Lumo::PitchExtraction::kNumTreblePitches);
    for (auto _ : state)
        for (const auto& in : spectra)
        {
            whitening.process(out, in);
            benchmark::DoNotOptimize(out.data());
        }
}

// Spectrum, whitening and both sieves: the sieves' share is this less the two above.
void BM_StagePitchExtraction(benchmark::State& state)
{
    Lumo::PitchExtraction extraction;
    extraction.initialize();
    Vector<float> treble(Lumo::PitchExtraction::kNumTreblePitches), bass(Lumo::PitchExtraction::kNumBassPitches);
    for (auto _ : state)
        for (const auto& frame : frames())
        {
            extraction.process(frame, treble, bass);
            benchmark::DoNotOptimize(treble.data());
        }
}

void BM_StageChromaFolding(benchmark::State& state)
{
    Lumo::PitchExtraction extraction;
    extraction.initialize();
    std::vector<Vector<float>> trebles, basses;
    for (const auto& frame : frames())
    {
        Vector<float> treble(Lumo::PitchExtraction::kNumTreblePitches), bass(Lumo::PitchExtraction::kNumBassPitches);
        extraction.process(frame, treble, bass);
        trebles.push_back(std::move(treble));
        basses.push_back(std::move(bass));
    }
    Vector<float> trebleFreqs(Lumo::PitchExtraction::kNumTreblePitches),
        bassFreqs(Lumo::PitchExtraction::kNumBassPitches);
    extraction.getTreblePitchFreqs(trebleFreqs);
    extraction.getBassPitchFreqs(bassFreqs);
    SimpleChroma trebleFolder(trebleFreqs, 440.0f), bassFolder(bassFreqs, 440.0f);
    Vector<float> chroma(12);
    for (auto _ : state)
        for (size_t i = 0; i < trebles.size(); ++i)
        {
            trebleFolder.process(trebles[i]);
            trebleFolder.getResult(chroma);
            bassFolder.process(basses[i]);
            bassFolder.getResult(chroma);
            benchmark::DoNotOptimize(chroma.data());
        }
}
}

BENCHMARK(BM_StageResample44100To11025)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageLogFreqSpectrum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageWhitening)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StagePitchExtraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageChromaFolding)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
