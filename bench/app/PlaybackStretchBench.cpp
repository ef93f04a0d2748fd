// CPU the playback stage for speed and transposition takes per second of audio it plays,
// on a 44.1 kHz stereo signal pulled in the device's 512-sample blocks. The counter
// "core_share" is CPU seconds per second of output: 1.0 would be a whole core.
#include "app/TimePitchAudioSource.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlock = 512;

// Ten seconds of a chord with a pulse, so the stretcher has transients and harmonics to keep.
juce::AudioBuffer<float> makeMusic()
{
    const int frames = (int) (10.0 * kSampleRate);
    juce::AudioBuffer<float> audio(2, frames);
    const double hz[] = { 220.0, 277.18, 329.63, 440.0 };
    for (int i = 0; i < frames; ++i)
    {
        const auto t = (double) i / kSampleRate;
        const auto pulse = std::exp(-8.0 * std::fmod(t, 0.5));
        double value = 0.0;
        for (auto f : hz)
            value += std::sin(2.0 * juce::MathConstants<double>::pi * f * t);
        audio.setSample(0, i, (float) (0.15 * pulse * value));
        audio.setSample(1, i, (float) (0.15 * pulse * value * 0.9));
    }
    return audio;
}

// Plays the buffer round and round, as the transport would play a long song.
class Repeating : public juce::AudioSource
{
public:
    explicit Repeating(const juce::AudioBuffer<float>& audioToPlay) : audio(audioToPlay) {}
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        for (int done = 0; done < info.numSamples;)
        {
            const auto chunk = juce::jmin(info.numSamples - done, audio.getNumSamples() - position);
            for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
                info.buffer->copyFrom(channel, info.startSample + done, audio, channel % audio.getNumChannels(),
                                      position, chunk);
            done += chunk;
            position = (position + chunk) % audio.getNumSamples();
        }
    }

private:
    const juce::AudioBuffer<float>& audio;
    int position = 0;
};

void playback(benchmark::State& state)
{
    const auto speed = (double) state.range(0) / 100.0;
    const auto semitones = (int) state.range(1);
    static const auto music = makeMusic();
    Repeating input(music);
    TimePitchAudioSource stage(input);
    stage.prepareToPlay(kBlock, kSampleRate);
    stage.setSpeed(speed);
    stage.setSemitones(semitones);
    juce::AudioBuffer<float> out(2, kBlock);

    // One second of output per iteration.
    const int blocksPerSecond = (int) std::ceil(kSampleRate / kBlock);
    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerSecond; ++block)
        {
            juce::AudioSourceChannelInfo info(out);
            stage.getNextAudioBlock(info);
        }
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
    const auto outputSeconds = (double) state.iterations() * blocksPerSecond * kBlock / kSampleRate;
    state.counters["core_share"] =
        benchmark::Counter(outputSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("speed " + std::to_string(state.range(0)) + " %, " + std::to_string(semitones) + " semitones");
    stage.releaseResources();
}
}

BENCHMARK(playback)
    ->Args({ 100, 0 })
    ->Args({ 100, 2 })
    ->Args({ 75, -3 })
    ->Args({ 50, 0 })
    ->Args({ 50, 2 })
    ->Args({ 50, -6 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
