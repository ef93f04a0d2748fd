// The analysis core on a 4-minute 44.1 kHz stereo song: from the MP3 through the file
// decoder (what lumo-analyze does), and from samples in memory at several block sizes
// (what a caller with its own samples does; the core re-blocks them for the engines).
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"
#include "tools/ExampleSong.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr double kSongSeconds = 240.0;

juce::AudioBuffer<float> song()
{
    std::vector<ExampleSong::Chord> chords;
    const auto progression = ExampleSong::defaultProgression();
    for (int i = 0; i < (int) (kSongSeconds / 2.0); ++i)
        chords.push_back(progression[(size_t) i % progression.size()]);
    return ExampleSong::render(chords, kSampleRate, 2.0, true);
}

// The same file as the chain's benchmark, made once per machine.
juce::File songFile()
{
    static const juce::File file = [] {
        const auto mp3 = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("lumo_bench_4min.mp3");
        if (mp3.existsAsFile() && mp3.getSize() > 1000000)
            return mp3;
        const auto wav = mp3.withFileExtension(".wav");
        ExampleSong::write(wav, song(), kSampleRate);
        juce::ChildProcess lame;
        lame.start(juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() });
        lame.waitForProcessToFinish(600000);
        wav.deleteFile();
        return mp3;
    }();
    return file;
}

void reportRealTime(benchmark::State& state, double audioSeconds)
{
    state.counters["audio_s"] = audioSeconds;
    state.counters["x_realtime"] =
        benchmark::Counter(audioSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void BM_CoreFromFile(benchmark::State& state)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        AudioFileDecoder decoder;
        decoder.open(songFile().getFullPathName().toStdString());
        AnalysisCore core;
        decoder.analyse(core);
        benchmark::DoNotOptimize(core.result().chords.size());
        seconds = core.result().durationSeconds;
    }
    reportRealTime(state, seconds);
}

// Argument: the caller's block size.
void BM_CoreFromMemory(benchmark::State& state)
{
    static const auto audio = song();
    const int blockSize = (int) state.range(0);
    for (auto _ : state)
    {
        AnalysisCore core;
        core.prepare(kSampleRate, audio.getNumChannels());
        const float* pointers[2];
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                pointers[ch] = audio.getReadPointer(ch, start);
            core.process(pointers, juce::jmin(blockSize, audio.getNumSamples() - start));
        }
        core.finish();
        benchmark::DoNotOptimize(core.result().chords.size());
    }
    reportRealTime(state, audio.getNumSamples() / kSampleRate);
}
}

BENCHMARK(BM_CoreFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CoreFromMemory)->Arg(512)->Arg(4096)->Arg(441)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
