#pragma once
#include "support/TestAudioFiles.h"
#include "tools/ExampleSong.h"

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

// The labels with repeats and "N" removed: C:maj G:maj C:maj ... -> the order of changes.
inline std::vector<std::string> changes(const std::vector<std::string>& labels)
{
    std::vector<std::string> out;
    for (const auto& label : labels)
        if (label != "N" && (out.empty() || out.back() != label))
            out.push_back(label);
    return out;
}

// True when `expected` appears in `labels` in order (other labels may lie between).
inline bool containsInOrder(const std::vector<std::string>& labels, const std::vector<std::string>& expected)
{
    size_t next = 0;
    for (const auto& label : labels)
        if (next < expected.size() && label == expected[next])
            ++next;
    return next == expected.size();
}
}
