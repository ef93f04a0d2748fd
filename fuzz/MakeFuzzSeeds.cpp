// Writes the seed corpora of the audio-file and data-chunk fuzzers from real output:
// short WAV, AIFF and MP3 files of a chord in the formats the program reads, and data
// chunks the chord engine exported after analysing such audio, plus truncated chunks.
// usage: make_fuzz_seeds CORPUS_FOLDER   (writes CORPUS_FOLDER/audio_file and /lumo_data_chunk)
#include "chord_engine/LumoIf.h"
#include "support/TestAudioFiles.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// A C major triad, then A minor: a chord change for the engines to find.
TestAudioFiles::Signal makeChords (int numChannels, double sampleRate, double seconds)
{
    // The frame count truncates toward zero, so 0.3 s at 8000 Hz gives 2400 frames and at 11025 Hz
    // gives 3307; the chord changes at frame numFrames / 2.
    const auto numFrames = (juce::int64) (seconds * sampleRate);
    // The lambda ignores its channel argument, so every channel carries the same samples.
    return TestAudioFiles::makeSignal (numChannels, numFrames, [&] (int, juce::int64 frame) {
        const double t = (double) frame / sampleRate;
        const bool first = frame < numFrames / 2;
        const double notes[2][3] = { { 261.63, 329.63, 392.0 }, { 220.0, 261.63, 329.63 } };
        double sum = 0.0;
        for (double hz : notes[first ? 0 : 1])
            sum += std::sin (2.0 * juce::MathConstants<double>::pi * hz * t);
        // Three unit sines scaled by 0.25 peak at 0.75 in magnitude, which keeps samples inside
        // -1..1 for the integer formats.
        return (float) (0.25 * sum);
    });
}

bool writeAudioSeeds (const juce::File& folder)
{
    struct Seed { const char* name; int channels; double rate; int bits; bool isFloat; };
    const Seed seeds[] = {
        { "mono16_8k.wav", 1, 8000.0, 16, false },
        { "stereo8_11k.wav", 2, 11025.0, 8, false },
        { "mono24_16k.wav", 1, 16000.0, 24, false },
        { "mono32_8k.wav", 1, 8000.0, 32, false },
        { "float32_8k.wav", 1, 8000.0, 32, true },
        { "six16_8k.wav", 6, 8000.0, 16, false },
        { "stereo16_8k.aiff", 2, 8000.0, 16, false },
        { "mono24_11k.aiff", 1, 11025.0, 24, false },
    };
    bool ok = true;
    // ok is placed after the call so a failed write does not short-circuit the rest; every seed is
    // attempted and the result is the AND of them all.
    for (const auto& seed : seeds)
        ok = TestAudioFiles::writeWavOrAiff (folder.getChildFile (seed.name), makeChords (seed.channels, seed.rate, 0.3),
                                             seed.rate, seed.bits, seed.isFloat) && ok;
    ok = TestAudioFiles::writeMp3 (folder.getChildFile ("stereo_44k.mp3"), makeChords (2, 44100.0, 0.3), 44100.0) && ok;
    return ok;
}

bool writeChunkSeeds (const juce::File& folder)
{
    const double sampleRate = 11025.0;
    // 0.6 s at 11025 Hz is 6615 frames of one channel.
    const auto signal = makeChords (1, sampleRate, 0.6);
    LumoIf* engine = nullptr;
    if (LumoIf::CreateInstance (engine, (float) sampleRate, (int) (30 * sampleRate), 1) != 0)
        return false;
    const int blockSize = 512;
    const auto numFrames = (int) signal[0].size();
    // Fed in 512-frame blocks: 12 full blocks, then jmin clamps the last one to 471 frames.
    for (int start = 0; start < numFrames; start += blockSize)
    {
        const float* channels[] = { signal[0].data() + start };
        engine->PreProcess (channels, juce::jmin (blockSize, numFrames - start));
    }
    // The chunk is read only after FinishPreProcess closes the analysis, and copied out before the
    // engine is destroyed.
    engine->FinishPreProcess();

    std::vector<char> chunk ((size_t) engine->GetDataChunkSizeInBytes());
    engine->GetDataChunk (chunk.data());
    LumoIf::DestroyInstance (engine);
    if (chunk.empty())
        return false;

    const size_t header = 24;
    // Full chunk, one byte short, header only, and header plus half the payload; for a 1000-byte
    // chunk that is 1000, 999, 24 and 512.
    const size_t sizes[] = { chunk.size(), chunk.size() - 1, header, header + (chunk.size() - header) / 2 };
    bool ok = true;
    for (size_t size : sizes)
        ok = folder.getChildFile ("chunk_" + juce::String ((int) size)).replaceWithData (chunk.data(), size) && ok;
    return ok;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    // A relative FOLDER is resolved against the working directory.
    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto audioFolder = corpus.getChildFile ("audio_file");
    const auto chunkFolder = corpus.getChildFile ("lumo_data_chunk");
    // Both subfolders must exist before either writer runs; this failure exits with 1, a wrong
    // argument count with 2.
    if (! audioFolder.createDirectory() || ! chunkFolder.createDirectory())
        return 1;
    // Both writers run even when the first fails, and the exit code is 0 only if both succeed.
    const bool audioOk = writeAudioSeeds (audioFolder);
    const bool chunkOk = writeChunkSeeds (chunkFolder);
    return audioOk && chunkOk ? 0 : 1;
}
