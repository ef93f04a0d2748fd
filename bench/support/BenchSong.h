#pragma once
// The song the whole-analysis benchmarks share: 120 chords of 2 s with drums at 44.1 kHz
// stereo, and the same as a 192 kb/s MP3 made once per machine with lame.
#include "example_song/ExampleSong.h"

#include <benchmark/benchmark.h>

namespace BenchSong
{
constexpr double kSampleRate = 44100.0;
constexpr double kSeconds = 240.0;

inline juce::AudioBuffer<float> render()
{
    std::vector<ExampleSong::Chord> chords;
    const auto progression = ExampleSong::defaultProgression();
    for (int i = 0; i < (int) (kSeconds / 2.0); ++i)
        chords.push_back(progression[(size_t) i % progression.size()]);
    return ExampleSong::render(chords, kSampleRate, 2.0, true);
}

inline juce::File mp3File()
{
    static const juce::File file = [] {
        const auto mp3 = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("lumo_bench_4min.mp3");
        if (mp3.existsAsFile() && mp3.getSize() > 1000000)
            return mp3;
        const auto wav = mp3.withFileExtension(".wav");
        ExampleSong::write(wav, render(), kSampleRate);
        juce::ChildProcess lame;
        lame.start(juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() });
        lame.waitForProcessToFinish(600000);
        wav.deleteFile();
        return mp3;
    }();
    return file;
}

// Seconds of audio per second of work: more is faster.
inline void reportRealTime(benchmark::State& state, double audioSeconds)
{
    state.counters["audio_s"] = audioSeconds;
    state.counters["x_realtime"] =
        benchmark::Counter(audioSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace BenchSong
