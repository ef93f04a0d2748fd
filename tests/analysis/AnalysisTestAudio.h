#pragma once
#include "support/ChordLabels.h"
#include "support/TestAudioFiles.h"
#include "example_song/ExampleSong.h"

#include <gtest/gtest.h>

// Chord progressions written as files for the analysis tests.
namespace AnalysisTestAudio
{
inline TestAudioFiles::Signal toSignal(const juce::AudioBuffer<float>& audio)
{
    TestAudioFiles::Signal signal((size_t) audio.getNumChannels());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        signal[(size_t) ch].assign(audio.getReadPointer(ch), audio.getReadPointer(ch) + audio.getNumSamples());
    return signal;
}

// C, G, A minor, F twice over, 2 s each, with drums: 16 s of 44.1 kHz stereo.
inline TestAudioFiles::Signal progression(double sampleRate = 44100.0)
{
    auto chords = ExampleSong::defaultProgression();
    const auto once = chords;
    chords.insert(chords.end(), once.begin(), once.end());
    return toSignal(ExampleSong::render(chords, sampleRate, 2.0, true));
}

// Writes the signal as WAV, AIFF or MP3 by the file's extension.
inline bool write(const juce::File& file, const TestAudioFiles::Signal& signal, double sampleRate = 44100.0)
{
    if (file.hasFileExtension(".mp3"))
        return TestAudioFiles::writeMp3(file, signal, sampleRate);
    return TestAudioFiles::writeWavOrAiff(file, signal, sampleRate, 16);
}
}
