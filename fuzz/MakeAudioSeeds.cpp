// Writes the seed corpus of fuzz_audio_file: short WAV, AIFF and MP3 files of two chords
// in the layouts the program reads (MP3 through the lame encoder).
// usage: make_audio_seeds FOLDER
#include "support/TestAudioFiles.h"

#include <cmath>
#include <cstdio>

namespace
{
// A C major triad, then A minor: a chord change for the engines to find.
TestAudioFiles::Signal makeChords(int numChannels, double sampleRate, double seconds)
{
    const auto numFrames = (juce::int64)(seconds * sampleRate);
    return TestAudioFiles::makeSignal(numChannels, numFrames, [&](int, juce::int64 frame) {
        const double t = (double) frame / sampleRate;
        const bool first = frame < numFrames / 2;
        const double notes[2][3] = { { 261.63, 329.63, 392.0 }, { 220.0, 261.63, 329.63 } };
        double sum = 0.0;
        for (double hz : notes[first ? 0 : 1])
            sum += std::sin(2.0 * juce::MathConstants<double>::pi * hz * t);
        return (float) (0.25 * sum);
    });
}

bool writeAudioSeeds(const juce::File& folder)
{
    struct Seed
    {
        const char* name;
        int channels;
        double rate;
        int bits;
        bool isFloat;
    };
    const Seed seeds[] = {
        { "mono16_8k.wav", 1, 8000.0, 16, false },    { "stereo8_11k.wav", 2, 11025.0, 8, false },
        { "mono24_16k.wav", 1, 16000.0, 24, false },  { "mono32_8k.wav", 1, 8000.0, 32, false },
        { "float32_8k.wav", 1, 8000.0, 32, true },    { "six16_8k.wav", 6, 8000.0, 16, false },
        { "stereo16_8k.aiff", 2, 8000.0, 16, false }, { "mono24_11k.aiff", 1, 11025.0, 24, false },
    };
    bool ok = true;
    for (const auto& seed : seeds)
        ok = TestAudioFiles::writeWavOrAiff(folder.getChildFile(seed.name), makeChords(seed.channels, seed.rate, 0.3),
                                            seed.rate, seed.bits, seed.isFloat)
             && ok;
    ok = TestAudioFiles::writeMp3(folder.getChildFile("stereo_44k.mp3"), makeChords(2, 44100.0, 0.3), 44100.0) && ok;
    return ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_audio_seeds FOLDER\n");
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    return folder.createDirectory() && writeAudioSeeds(folder) ? 0 : 1;
}
