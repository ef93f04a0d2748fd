// A cache entry of lumo-analyze read back from disk, as a later run finds it: the text
// header (up to the first zero byte of the input) and the stored analysis, or the bare data
// chunk of an earlier format (the rest) are
// written where the cache looks for them, then loaded; an entry the cache accepts is
// restored into the analysis core and decoded as the command line does. In the header,
// "@" as the value of fingerprint, chunkSize, chunkHash or headerHash (the last line)
// stands for the right value, so that the fuzzer gets past those checks to what follows.
#include "core/AnalysisCore.h"
#include "core/StoredAnalysis.h"
#include "cli/AnalysisCache.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
struct Scratch
{
    juce::File folder, audio, header, chunk;
};

juce::uint64 fnv1a(const void* data, size_t numBytes)
{
    juce::uint64 hash = 14695981039346656037ull;
    for (size_t i = 0; i < numBytes; ++i)
    {
        hash ^= static_cast<const juce::uint8*>(data)[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex(juce::uint64 value)
{
    return juce::String::toHexString((juce::int64) value).paddedLeft('0', 16).toStdString();
}

// The cache's own file names for the scratch audio file, found by storing an entry once.
Scratch makeScratch()
{
    const juce::File shm("/dev/shm");
    Scratch s;
    s.folder = (shm.isDirectory() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory))
                   .getChildFile("fuzz-cache-" + juce::String((int) ::getpid()));
    s.folder.deleteRecursively();
    if (! s.folder.createDirectory())
        std::abort();
    s.audio = s.folder.getChildFile("song.wav");
    if (! s.audio.replaceWithText("stands for an audio file"))
        std::abort();
    StoredAnalysis entry;
    entry.sampleRate = 44100.0;
    entry.numChannels = 1;
    entry.chunk.push_back('x');
    juce::String reason;
    const auto entries = s.folder.getChildFile("cache");
    if (! AnalysisCache(entries).store(s.audio, entry, reason))
        std::abort();
    for (const auto& file : entries.findChildFiles(juce::File::findFiles, false))
        (file.hasFileExtension(".header") ? s.header : s.chunk) = file;
    if (! s.header.existsAsFile() || ! s.chunk.existsAsFile())
        std::abort();
    return s;
}

const Scratch& scratch()
{
    static const Scratch s = makeScratch();
    return s;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& s = scratch();
    size_t headerSize = 0;
    while (headerSize < size && data[headerSize] != 0)
        ++headerSize;
    const auto* chunk = data + juce::jmin(size, headerSize + 1);
    const size_t chunkSize = size - (size_t) (chunk - data);

    // Bytes, not juce::String: the input need not be valid UTF-8, and that is the point.
    std::string header(reinterpret_cast<const char*>(data), headerSize);
    const auto replace = [&header](const std::string& from, const std::string& to) {
        for (auto at = header.find(from); at != std::string::npos; at = header.find(from, at + to.size()))
            header.replace(at, from.size(), to);
    };
    replace("fingerprint=@", "fingerprint=" + AnalysisCache::fingerprint(s.audio).toStdString());
    replace("chunkSize=@", "chunkSize=" + std::to_string(chunkSize));
    replace("chunkHash=@", "chunkHash=" + hex(fnv1a(chunk, chunkSize)));
    const auto hashLine = header.rfind("\nheaderHash=@");
    if (hashLine != std::string::npos)
        header = header.substr(0, hashLine + 1) + "headerHash=" + hex(fnv1a(header.data(), hashLine + 1)) + "\n";
    if (! s.header.replaceWithData(header.data(), header.size()) || ! s.chunk.replaceWithData(chunk, chunkSize))
        std::abort();

    StoredAnalysis entry;
    if (! AnalysisCache(s.header.getParentDirectory()).load(s.audio, entry))
        return 0;
    if (! (entry.sampleRate > 0.0) || entry.numChannels < 1)
        std::abort();

    // What the command line does with an entry it found.
    for (bool withBeats : { true, false })
    {
        if (withBeats && ! entry.beats.analysed)
            continue;
        AnalysisCore core;
        if (! entry.restoreInto(core, withBeats))
            continue;
        DecodeSettings settings;
        settings.extendedDictionary = withBeats;
        settings.merge = ! withBeats;
        if (core.decode(settings))
            for (const auto& chord : core.result().chords)
                if (! std::isfinite(chord.startSeconds) || ! std::isfinite(chord.endSeconds))
                    std::abort();
    }
    return 0;
}
