// Arbitrary bytes saved as an audio file and analysed the way lumo-analyze does it: the
// file decoder opens it through the program's readers, streams blocks into the analysis
// core (both engines), which finishes and decodes again with other settings. Built against
// JUCE's audio modules compiled with coverage, so the readers themselves are explored.
// The extension follows the first bytes, so each header reaches its own reader and
// everything else the MP3 reader.
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
// Enough blocks to run every stage of both engines; longer files only cost time.
constexpr int maxBlocks = 32;

juce::String extensionFor(const uint8_t* data, size_t size)
{
    if (size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RF64", 4) == 0))
        return ".wav";
    if (size >= 4 && std::memcmp(data, "FORM", 4) == 0)
        return ".aiff";
    if (size >= 4 && std::memcmp(data, "fLaC", 4) == 0)
        return ".flac";
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return ".ogg";
    return ".mp3";
}

juce::File scratchFolder()
{
    const juce::File shm("/dev/shm");
    return shm.isDirectory() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file =
        scratchFolder().getChildFile("fuzz-decoder-" + juce::String((int) ::getpid()) + extensionFor(data, size));
    if (! file.replaceWithData(data, size))
        std::abort();

    {
        AudioFileDecoder decoder;
        if (decoder.open(file.getFullPathName().toStdString()))
        {
            if (decoder.numChannels() < 1 || ! (decoder.sampleRate() > 0.0) || decoder.lengthInFrames() < 0)
                std::abort();
            AnalysisCore core;
            int blocks = 0;
            const bool analysed = decoder.analyse(core, {}, [&blocks] { return ++blocks > maxBlocks; });
            if (analysed != core.hasResult() && decoder.lengthInFrames() <= (long long) maxBlocks * 512)
                std::abort();
            if (core.hasResult())
            {
                for (const auto& chord : core.result().chords)
                    if (! std::isfinite(chord.startSeconds) || ! std::isfinite(chord.endSeconds))
                        std::abort();
                DecodeSettings other;
                other.extendedDictionary = false;
                core.decode(other);
            }
        }
        else if (decoder.errorMessage().empty())
        {
            std::abort(); // a refusal always says why
        }
    }

    file.deleteFile();

    // The same bytes as a stream on standard input, whose WAV sizes are taken from the data.
    {
        AudioFileDecoder decoder;
        if (decoder.openWavStream(std::vector<char>(data, data + size)))
        {
            int blocks = 0;
            decoder.read([](const float* const*, int) { return true; }, {}, [&blocks] { return ++blocks > maxBlocks; });
        }
        else if (decoder.errorMessage().empty())
        {
            std::abort();
        }
    }
    return 0;
}
