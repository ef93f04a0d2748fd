/*
 * Synthesises a test song into a stereo float buffer and saves it as a 16-bit audio file. render
 * lays each chord over four beats, mixing three chord tones and a bass two octaves down through
 * addTone. It optionally adds drums and then scales the peak to 0.9. The drum noise comes from a
 * fixed-seed generator, so the drums repeat on every call. The three-argument write goes through a
 * sibling .part file that replaces the target only after the writer succeeds.
 */
#include "example_song/ExampleSong.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

double midiToHz(int midiNote)
{
    // Equal temperament from MIDI 69 at 440 Hz: note 60 gives 440 * 2^(-9/12), about 261.6 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// A tone with a few decaying harmonics, like a plucked or struck string.
void addTone(juce::AudioBuffer<float>& audio, double sampleRate, int startFrame, int numFrames, double hz,
             float amplitude, double decayPerSecond)
{
    // Clipped to the buffer, so a note that runs past the end is cut short, and the release ramp
    // is measured to this clipped end.
    const int end = juce::jmin(audio.getNumSamples(), startFrame + numFrames);
    const float harmonicLevels[] = { 1.0f, 0.5f, 0.3f, 0.15f };
    for (int frame = startFrame; frame < end; ++frame)
    {
        const double t = (frame - startFrame) / sampleRate;
        const double attack = juce::jmin(1.0, t / 0.01);
        // A 10 ms attack and a fade over the last 20 ms remove clicks at both edges. At 44100 Hz
        // the fade starts 882 frames before end.
        const double release = juce::jmin(1.0, (end - frame) / (0.02 * sampleRate));
        const double envelope = attack * release * std::exp(-decayPerSecond * t);
        double value = 0.0;
        for (int h = 0; h < 4; ++h)
            value += harmonicLevels[h] * std::sin(kTwoPi * hz * (h + 1) * t);
        const float sample = (float) (amplitude * envelope * value);
        // Added rather than written to each channel, so overlapping notes and drums mix.
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.addSample(ch, frame, sample);
    }
}

// Deterministic noise, so the same song comes out every time.
float noise(juce::uint32& state)
{
    // A linear congruential step modulo 2^32 by unsigned wraparound. The top 24 bits are then
    // mapped to [-1, 1).
    state = state * 1664525u + 1013904223u;
    return (float) (state >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
}

void addDrums(juce::AudioBuffer<float>& audio, double sampleRate, double beatSeconds)
{
    juce::uint32 seed = 12345u;
    // Counts only whole eighths. At 44100 Hz with 0.5 s beats, an eighth is 11025 frames.
    const int numEighths = (int) (audio.getNumSamples() / (sampleRate * beatSeconds / 2.0));
    for (int eighth = 0; eighth < numEighths; ++eighth)
    {
        // Derived from the eighth index each time rather than summed, so rounding does not
        // accumulate.
        const int start = (int) (eighth * beatSeconds / 2.0 * sampleRate);
        const int beat = eighth / 2;
        const bool onBeat = eighth % 2 == 0;
        // Kick on beats 1 and 3, snare on 2 and 4, hi-hat on every eighth.
        const int length = (int) (0.15 * sampleRate);
        for (int i = 0; i < length && start + i < audio.getNumSamples(); ++i)
        {
            const double t = i / sampleRate;
            float sample = 0.08f * noise(seed) * (float) std::exp(-60.0 * t);
            // Even beats (the first and third of each four-beat chord) get a kick whose pitch
            // falls from 130 Hz toward 50 Hz. Odd beats get a louder noise burst.
            if (onBeat && beat % 2 == 0)
                sample +=
                    0.6f * (float) (std::sin(kTwoPi * (50.0 + 80.0 * std::exp(-30.0 * t)) * t) * std::exp(-18.0 * t));
            else if (onBeat)
                sample += 0.3f * noise(seed) * (float) std::exp(-25.0 * t);
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                audio.addSample(ch, start + i, sample);
        }
    }
}
}

std::vector<ExampleSong::Chord> ExampleSong::defaultProgression()
{
    return { { 0, false }, { 7, false }, { 9, true }, { 5, false } };
}

juce::AudioBuffer<float> ExampleSong::render(const std::vector<Chord>& chords, double sampleRate,
                                             double secondsPerChord, bool withDrums)
{
    const int framesPerChord = (int) (secondsPerChord * sampleRate);
    // At least one frame, so an empty chord list still gives a valid buffer. It is cleared because
    // every generator adds into it.
    juce::AudioBuffer<float> audio(2, juce::jmax(1, framesPerChord * (int) chords.size()));
    audio.clear();

    const double beatSeconds = secondsPerChord / 4.0;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const int start = (int) i * framesPerChord;
        const int root = 60 + chords[i].rootPitchClass % 12;
        const int third = root + (chords[i].isMinor ? 3 : 4);
        // Chord tones struck on every beat, so the harmony never fades out.
        for (int beat = 0; beat < 4; ++beat)
        {
            const int beatStart = start + (int) (beat * beatSeconds * sampleRate);
            const int beatFrames = (int) (beatSeconds * sampleRate);
            for (int note : { root, third, root + 7 })
                addTone(audio, sampleRate, beatStart, beatFrames, midiToHz(note), 0.12f, 1.5);
            addTone(audio, sampleRate, beatStart, beatFrames, midiToHz(root - 24), 0.2f, 1.0);
        }
    }
    if (withDrums)
        addDrums(audio, sampleRate, beatSeconds);

    // Scales so the loudest sample on either channel becomes 0.9. Silence is left alone, which
    // avoids dividing by zero.
    const float peak = audio.getMagnitude(0, audio.getNumSamples());
    if (peak > 0.0f)
        audio.applyGain(0.9f / peak);
    return audio;
}

bool ExampleSong::write(const juce::File& file)
{
    const double sampleRate = 44100.0;
    // Two seconds a chord over four beats is 0.5 s a beat, which is 120 BPM.
    return write(file, render(defaultProgression(), sampleRate, 2.0, true), sampleRate);
}

bool ExampleSong::write(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension(".aif;.aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    file.getParentDirectory().createDirectory();
    // The full name plus .part, so a failed write leaves no truncated file under the real name.
    auto temporary = file.getSiblingFile(file.getFileName() + ".part");
    bool written = false;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary);
        if (stream->openedOk())
        {
            // Discards any bytes a leftover .part file still held.
            stream->setPosition(0);
            stream->truncate();
            std::unique_ptr<juce::AudioFormatWriter> writer(
                format->createWriterFor(stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
            if (writer != nullptr)
            {
                // The stream is released only when a writer exists. Otherwise the unique_ptr
                // deletes it at the end of the block.
                stream.release(); // the writer owns it now
                written = writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
            }
        }
    }
    // On any failure, whether writing or moving, the partial file is removed.
    if (written && temporary.moveFileTo(file))
        return true;
    temporary.deleteFile();
    return false;
}
