// Arbitrary bytes saved as an audio file and analysed the way the program does it: the
// analysis chain opens the file through its streaming source (the program's readers for
// WAV, AIFF and MP3), pulls it in 512-sample blocks through both engines, decodes, and
// decodes again with the other dictionary. The extension follows the first bytes, so a
// WAV or AIFF header reaches its own reader and everything else the MP3 reader.
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// Enough to run every stage of both engines; longer files only cost time.
constexpr juce::int64 maxSamplesPulled = 16384;

juce::String extensionFor(const uint8_t* data, size_t size)
{
    if (size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RF64", 4) == 0))
        return ".wav";
    if (size >= 4 && std::memcmp(data, "FORM", 4) == 0)
        return ".aiff";
    return ".mp3";
}

juce::File scratchFolder()
{
    const juce::File shm("/dev/shm");
    return shm.isDirectory() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The framework's parameters expect a message manager; this thread is its thread.
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file =
        scratchFolder().getChildFile("fuzz-audio-" + juce::String((int) ::getpid()) + extensionFor(data, size));
    if (! file.replaceWithData(data, size))
        std::abort();

    {
        LumoAudioChain::Ptr chain(new LumoAudioChain());
        chain->setFilename(file.getFullPathName());
        const int numChannels = chain->getNumChannels();
        if (numChannels > 0)
        {
            const auto totalLength = chain->getTotalLength();
            const double sampleRate = chain->getSampleRate();
            if (totalLength < 0 || ! (sampleRate > 0.0))
                std::abort();
            chain->setNumChannels(numChannels);
            AnalysisLoop::pullWholeFile(*chain, juce::jmin(totalLength, maxSamplesPulled), sampleRate, numChannels, 512,
                                        nullptr, nullptr);

            if (auto* chords = chain->getChordResult())
            {
                for (int i = 0; i < chords->GetNumEntries(); ++i)
                    if (! std::isfinite(chords->GetEntry(i).GetStartTimeInS()))
                        std::abort();
                chain->reProcess(LumoIf::kMajorMinor);
            }
        }
    }

    file.deleteFile();
    return 0;
}
