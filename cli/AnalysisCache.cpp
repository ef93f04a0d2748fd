#include "cli/AnalysisCache.h"

#include "output/OutputFile.h"

namespace
{
// 2: the v4 beat engine's marks follow one path through the song; entries of 1 hold the
// tracker's own marks and are analysed again. 3: the entry names its engines' versions and
// the settings it was made with; entries of 2 still load.
const char* const kHeaderMagic = "lumo-analyze cache 3";
const char* const kHeaderMagic2 = "lumo-analyze cache 2";
constexpr juce::int64 kHashedBytesPerEnd = 65536;
// Far above a day of beats (about 40 bytes each): anything larger is not ours.
constexpr juce::int64 kMaxHeaderBytes = 64 << 20;

juce::uint64 fnv1a(const void* data, size_t numBytes, juce::uint64 hash = 14695981039346656037ull)
{
    auto* bytes = static_cast<const juce::uint8*>(data);
    for (size_t i = 0; i < numBytes; ++i)
    {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

juce::String hex(juce::uint64 value)
{
    return juce::String::toHexString((juce::int64) value).paddedLeft('0', 16);
}

// Floats written so that reading them back gives the same bits.
juce::String exact(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", (double) value);
    return text;
}
}

AnalysisCache::AnalysisCache(juce::File folder) : directory(std::move(folder)) {}

juce::String AnalysisCache::fingerprint(const juce::File& audioFile)
{
    juce::FileInputStream stream(audioFile);
    if (! stream.openedOk())
        return {};
    const juce::int64 size = stream.getTotalLength();
    juce::HeapBlock<char> bytes((size_t) kHashedBytesPerEnd);
    juce::uint64 hash = fnv1a(&size, sizeof(size));
    const int headBytes = stream.read(bytes, (int) juce::jmin(size, kHashedBytesPerEnd));
    hash = fnv1a(bytes, (size_t) juce::jmax(0, headBytes), hash);
    if (size > kHashedBytesPerEnd)
    {
        const juce::int64 tailStart = juce::jmax(kHashedBytesPerEnd, size - kHashedBytesPerEnd);
        stream.setPosition(tailStart);
        const int tailBytes = stream.read(bytes, (int) (size - tailStart));
        hash = fnv1a(bytes, (size_t) juce::jmax(0, tailBytes), hash);
    }
    return juce::String(size) + " " + juce::String(audioFile.getLastModificationTime().toMilliseconds()) + " "
           + hex(hash);
}

juce::File AnalysisCache::headerFileFor(const juce::File& audioFile) const
{
    // The name keeps the audio file's name readable; the path hash tells apart files
    // of the same name in different folders.
    const auto path = audioFile.getFullPathName();
    const auto pathHash = hex(fnv1a(path.toRawUTF8(), path.getNumBytesAsUTF8()));
    return directory.getChildFile(audioFile.getFileName() + "-" + pathHash + ".header");
}

juce::File AnalysisCache::chunkFileFor(const juce::File& audioFile) const
{
    return headerFileFor(audioFile).withFileExtension(".chunk");
}

bool AnalysisCache::load(const juce::File& audioFile, Entry& out) const
{
    const auto headerFile = headerFileFor(audioFile);
    if (! headerFile.existsAsFile())
        return false;
    // The last line holds a hash of all before it: a header damaged anywhere is a miss,
    // not numbers that merely look plausible.
    juce::MemoryBlock bytes;
    if (headerFile.getSize() > kMaxHeaderBytes || ! headerFile.loadFileAsData(bytes))
        return false;
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    const auto hashLine = text.rfind("\nheaderHash=");
    if (hashLine == std::string::npos)
        return false;
    const auto bodySize = hashLine + 1;
    const auto expected = "headerHash=" + hex(fnv1a(text.data(), bodySize)) + "\n";
    if (text.compare(bodySize, std::string::npos, expected.toStdString()) != 0)
        return false;
    // JUCE's strings step past the end of a cut multi-byte sequence.
    if (! juce::CharPointer_UTF8::isValidString(text.data(), (int) bodySize))
        return false;
    const auto body = juce::String::fromUTF8(text.data(), (int) bodySize);
    juce::StringArray lines;
    lines.addLines(body);
    if (lines.isEmpty() || (lines[0] != kHeaderMagic && lines[0] != kHeaderMagic2))
        return false;

    juce::StringPairArray fields;
    Entry entry;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto key = lines[i].upToFirstOccurrenceOf("=", false, false);
        const auto value = lines[i].fromFirstOccurrenceOf("=", false, false);
        if (key == "beat")
        {
            juce::StringArray parts;
            parts.addTokens(value, " ", "");
            if (parts.size() != 3)
                return false;
            entry.beats.push_back({ parts[0].getFloatValue(), parts[1].getFloatValue(), parts[2].getFloatValue() });
        }
        else
        {
            fields.set(key, value);
        }
    }

    const auto current = fingerprint(audioFile);
    if (current.isEmpty() || fields["fingerprint"] != current)
        return false;

    entry.sampleRate = fields["sampleRate"].getDoubleValue();
    entry.numChannels = fields["numChannels"].getIntValue();
    entry.totalLength = fields["totalLength"].getLargeIntValue();
    entry.hasBeatAnalysis = fields["beats"] == "1";
    entry.tempoBpm = fields["tempo"].getFloatValue();
    entry.beatsPerBar = fields["beatsPerBar"].getIntValue();
    entry.firstDownbeat = fields["firstDownbeat"].getIntValue();
    entry.beatPhase = fields.containsKey("beatPhase") ? fields["beatPhase"].getIntValue() : -1;
    entry.beatEngine = fields.containsKey("beatEngine") ? fields["beatEngine"] : juce::String("v3");
    entry.chordEngineVersion = fields["chordEngineVersion"];
    entry.beatEngineVersion = fields["beatEngineVersion"];
    entry.settings = fields["settings"];
    if (entry.sampleRate <= 0.0 || entry.numChannels < 1
        || (int) entry.beats.size() != fields["numBeats"].getIntValue())
        return false;

    if (! chunkFileFor(audioFile).loadFileAsData(entry.chunk))
        return false;
    if (hex(fnv1a(entry.chunk.getData(), entry.chunk.getSize())) != fields["chunkHash"]
        || (juce::int64) entry.chunk.getSize() != fields["chunkSize"].getLargeIntValue())
        return false;

    out = std::move(entry);
    return true;
}

bool AnalysisCache::store(const juce::File& audioFile, const Entry& entry, juce::String& reason) const
{
    const auto currentFingerprint = fingerprint(audioFile);
    if (currentFingerprint.isEmpty())
    {
        reason = "cannot read " + audioFile.getFullPathName() + " again to name its cache entry";
        return false;
    }
    const auto folder = directory.createDirectory();
    if (folder.failed())
    {
        reason = "cannot create the cache folder " + directory.getFullPathName() + ": " + folder.getErrorMessage();
        return false;
    }
    const auto chunkFile = chunkFileFor(audioFile);
    juce::String why;
    if (! OutputFile::write(chunkFile, entry.chunk.getData(), entry.chunk.getSize(), why))
    {
        reason = "cannot write " + chunkFile.getFullPathName() + ": " + why;
        return false;
    }
    juce::String header;
    header << kHeaderMagic << "\n"
           << "file=" << audioFile.getFullPathName() << "\n"
           << "fingerprint=" << currentFingerprint << "\n"
           << "sampleRate=" << juce::String(entry.sampleRate, 6) << "\n"
           << "numChannels=" << entry.numChannels << "\n"
           << "totalLength=" << entry.totalLength << "\n"
           << "chunkSize=" << (juce::int64) entry.chunk.getSize() << "\n"
           << "chunkHash=" << hex(fnv1a(entry.chunk.getData(), entry.chunk.getSize())) << "\n"
           << "beats=" << (entry.hasBeatAnalysis ? "1" : "0") << "\n"
           << "tempo=" << exact(entry.tempoBpm) << "\n"
           << "beatsPerBar=" << entry.beatsPerBar << "\n"
           << "firstDownbeat=" << entry.firstDownbeat << "\n"
           << "beatPhase=" << entry.beatPhase << "\n"
           << "beatEngine=" << entry.beatEngine << "\n"
           << "chordEngineVersion=" << entry.chordEngineVersion << "\n"
           << "beatEngineVersion=" << entry.beatEngineVersion << "\n"
           << "settings=" << entry.settings << "\n"
           << "numBeats=" << (int) entry.beats.size() << "\n";
    for (const auto& beat : entry.beats)
        header << "beat=" << exact(beat[0]) << " " << exact(beat[1]) << " " << exact(beat[2]) << "\n";
    const auto headerHash = hex(fnv1a(header.toRawUTF8(), header.getNumBytesAsUTF8()));
    header << "headerHash=" << headerHash << "\n";
    // The header goes last: without it the chunk is never read, so a failure here leaves no entry.
    const auto headerFile = headerFileFor(audioFile);
    if (! OutputFile::write(headerFile, header, why))
    {
        chunkFile.deleteFile();
        reason = "cannot write " + headerFile.getFullPathName() + ": " + why;
        return false;
    }
    return true;
}
