#include "cli/AnalysisCache.h"

#include "output/OutputFile.h"

namespace
{
// 2: the v4 beat engine's marks follow one path through the song; entries of 1 hold the
// tracker's own marks and are analysed again. 3: the entry names its engines' versions and
// the settings it was made with. 4: a stored analysis beside the header, which names only
// the audio file; entries of 2 and 3 still load.
const char* const kHeaderMagic = "lumo-analyze cache 4";
const char* const kHeaderMagic3 = "lumo-analyze cache 3";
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

namespace
{
// An entry of format 2 or 3: the beats, the audio's format and the settings in the header,
// the data chunk alone in the chunk file.
bool readEarlierEntry(const juce::StringPairArray& fields, const std::vector<std::array<float, 3>>& marks,
                      const juce::MemoryBlock& chunk, StoredAnalysis& out)
{
    StoredAnalysis entry;
    entry.source = fields["file"].toStdString();
    entry.sampleRate = fields["sampleRate"].getDoubleValue();
    entry.numChannels = fields["numChannels"].getIntValue();
    entry.lengthInFrames = fields["totalLength"].getLargeIntValue();
    entry.beats.analysed = fields["beats"] == "1";
    entry.beats.tempoBpm = fields["tempo"].getFloatValue();
    entry.beats.timeSignatureIdx = fields["beatsPerBar"].getIntValue();
    entry.beats.firstDownbeatIdx = fields["firstDownbeat"].getIntValue();
    entry.beats.beatPhase = fields.containsKey("beatPhase") ? fields["beatPhase"].getIntValue() : -1;
    entry.beats.marks = marks;
    // Entries of format 2 name neither settings nor versions; the decoding is chosen anew anyway.
    std::string unused;
    if (! AnalysisSettings::parse(fields["settings"].toStdString(), entry.settings, unused))
        return false;
    entry.settings.beats = entry.beats.analysed;
    // Entries of older runs without the variant hold v3's beats.
    if (! entry.settings.set("beat_engine", fields.getValue("beatEngine", "v3").toStdString(), unused))
        return false;
    entry.chordEngineVersion = fields["chordEngineVersion"].toStdString();
    entry.beatEngineVersion = fields["beatEngineVersion"].toStdString();
    if (entry.sampleRate <= 0.0 || entry.numChannels < 1 || (int) marks.size() != fields["numBeats"].getIntValue())
        return false;
    auto* bytes = static_cast<const unsigned char*>(chunk.getData());
    entry.chunk.assign(bytes, bytes + chunk.getSize());
    out = std::move(entry);
    return true;
}
}

bool AnalysisCache::load(const juce::File& audioFile, StoredAnalysis& out) const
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
    const bool current = ! lines.isEmpty() && lines[0] == kHeaderMagic;
    if (! current && (lines.isEmpty() || (lines[0] != kHeaderMagic3 && lines[0] != kHeaderMagic2)))
        return false;

    juce::StringPairArray fields;
    std::vector<std::array<float, 3>> marks;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto key = lines[i].upToFirstOccurrenceOf("=", false, false);
        const auto value = lines[i].fromFirstOccurrenceOf("=", false, false);
        if (key == "beat" && ! current)
        {
            juce::StringArray parts;
            parts.addTokens(value, " ", "");
            if (parts.size() != 3)
                return false;
            marks.push_back({ parts[0].getFloatValue(), parts[1].getFloatValue(), parts[2].getFloatValue() });
        }
        else
        {
            fields.set(key, value);
        }
    }

    const auto now = fingerprint(audioFile);
    if (now.isEmpty() || fields["fingerprint"] != now)
        return false;

    juce::MemoryBlock chunk;
    if (! chunkFileFor(audioFile).loadFileAsData(chunk))
        return false;
    if (hex(fnv1a(chunk.getData(), chunk.getSize())) != fields["chunkHash"]
        || (juce::int64) chunk.getSize() != fields["chunkSize"].getLargeIntValue())
        return false;
    if (! current)
        return readEarlierEntry(fields, marks, chunk, out);
    std::string unused;
    return StoredAnalysis::parse(std::string(static_cast<const char*>(chunk.getData()), chunk.getSize()), out, unused);
}

bool AnalysisCache::store(const juce::File& audioFile, const StoredAnalysis& entry, juce::String& reason) const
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
    const auto stored = entry.serialise();
    juce::String why;
    if (! OutputFile::write(chunkFile, stored.data(), stored.size(), why))
    {
        reason = "cannot write " + chunkFile.getFullPathName() + ": " + why;
        return false;
    }
    juce::String header;
    header << kHeaderMagic << "\n"
           << "file=" << audioFile.getFullPathName() << "\n"
           << "fingerprint=" << currentFingerprint << "\n"
           << "chunkSize=" << (juce::int64) stored.size() << "\n"
           << "chunkHash=" << hex(fnv1a(stored.data(), stored.size())) << "\n";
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
