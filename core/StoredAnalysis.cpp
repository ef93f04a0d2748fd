/*
 * Writes a StoredAnalysis as little-endian fields after an eight-byte magic: the source name, the
 * audio format, the beat grid, the chord engine's chunk, the printed settings and the two engine
 * versions. Writer appends to a string. Reader walks a borrowed string with a position and fails
 * any read that would pass its end. parse() recognises four magics and reads the fields each
 * version has. It then rejects trailing bytes and impossible values before it replaces out. of()
 * and restoreInto() move an analysis between an AnalysisCore and this record.
 */
#include "core/StoredAnalysis.h"

#include "core/AnalysisCore.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Version 2 added the beat phase after the first downbeat; version 3 the settings in their
// printed form (which names the beat engine variant) and the engines' versions at the end;
// version 4 keeps the settings only in that form.
const char kMagic[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '4' };
const char kMagicVersion3[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '3' };
const char kMagicVersion2[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '2' };
const char kMagicVersion1[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '1' };
// Far above any song's beats; a corrupted count must not become a huge allocation.
constexpr uint32_t kMaxBeats = 1u << 22;

class Writer
{
public:
    void u8(uint8_t v) { out.push_back((char) v); }
    // Least significant byte first: u32(0x01020304) appends 04 03 02 01.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back((char) ((v >> (8 * i)) & 0xff));
    }
    void u64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.push_back((char) ((v >> (8 * i)) & 0xff));
    }
    void i32(int32_t v) { u32((uint32_t) v); }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void bytes(const void* data, size_t size)
    {
        // Every byte string is preceded by its length as a u64, so an empty string takes eight
        // zero bytes.
        u64((uint64_t) size);
        out.append(static_cast<const char*>(data), size);
    }
    std::string out;
};

class Reader
{
public:
    explicit Reader(const std::string& bytes) : data(bytes) {}
    // The comma expression assigns v only after take() succeeds, so v is left untouched when the
    // data runs short.
    bool u8(uint8_t& v) { return take(1) && (v = (uint8_t) data[pos - 1], true); }
    bool u32(uint32_t& v)
    {
        if (! take(4))
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (uint32_t) (uint8_t) data[pos - 4 + i] << (8 * i);
        return true;
    }
    bool u64(uint64_t& v)
    {
        if (! take(8))
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= (uint64_t) (uint8_t) data[pos - 8 + i] << (8 * i);
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u;
        return u32(u) && (v = (int32_t) u, true);
    }
    bool f32(float& v)
    {
        uint32_t bits;
        return u32(bits) && (std::memcpy(&v, &bits, 4), true);
    }
    bool f64(double& v)
    {
        uint64_t bits;
        return u64(bits) && (std::memcpy(&v, &bits, 8), true);
    }
    bool bytes(std::string& v)
    {
        uint64_t size;
        // The size is compared with the bytes that remain rather than adding it to pos, so a huge
        // declared size cannot wrap around.
        if (! u64(size) || size > data.size() - pos)
            return false;
        v.assign(data, pos, (size_t) size);
        pos += (size_t) size;
        return true;
    }
    bool atEnd() const { return pos == data.size(); }
    // pos never exceeds data.size(), so data.size() - pos cannot underflow.
    bool take(size_t n)
    {
        if (n > data.size() - pos)
            return false;
        pos += n;
        return true;
    }

private:
    // This is a reference, so the parsed string must outlive the Reader.
    const std::string& data;
    size_t pos = 0;
};
}

StoredAnalysis StoredAnalysis::of(const AnalysisCore& core, const std::string& source)
{
    StoredAnalysis stored;
    stored.source = source;
    stored.sampleRate = core.result().sampleRate;
    stored.numChannels = core.result().numChannels;
    stored.lengthInFrames = core.result().lengthInFrames;
    stored.beats = core.storedBeats();
    stored.settings = core.settings();
    // The flags are taken from the stored beats and from the core's current decoding, so the
    // record describes its own contents.
    stored.settings.beats = stored.beats.analysed;
    stored.settings.decode = core.decodeSettings();
    stored.chunk = core.dataChunk();
    stored.chordEngineVersion = core.result().chordEngineVersion;
    stored.beatEngineVersion = core.result().beatEngineVersion;
    return stored;
}

bool StoredAnalysis::restoreInto(AnalysisCore& core, bool withBeats) const
{
    // The stored beats' variant names the result's beat engine.
    auto made = core.settings();
    // Only the beat engine variant comes from the record, and the core's other settings stay as
    // they were. configure() comes before restore() so the core holds that variant when it
    // restores.
    made.beatEngine = settings.beatEngine;
    core.configure(made);
    return core.restore(sampleRate, numChannels, lengthInFrames, chunk.data(), chunk.size(),
                        withBeats ? beats : StoredBeats());
}

std::string StoredAnalysis::serialise() const
{
    Writer w;
    w.out.append(kMagic, sizeof(kMagic));
    w.bytes(source.data(), source.size());
    w.f64(sampleRate);
    w.i32(numChannels);
    w.u64((uint64_t) lengthInFrames);
    // In the flags byte, bit 0 means beat tracking ran and bit 1 means the v3 beat engine made the
    // beats. An analysis with beats from v4 writes 1.
    w.u8((beats.analysed ? 1 : 0) | (settings.beatEngine == BeatEngineVersion::v3 ? 2 : 0));
    w.f32(beats.tempoBpm);
    w.i32(beats.timeSignatureIdx);
    w.i32(beats.firstDownbeatIdx);
    w.i32(beats.beatPhase);
    // The mark count is written as a u32, followed by three f32 values for each mark.
    w.u32((uint32_t) beats.marks.size());
    for (const auto& mark : beats.marks)
        for (float value : mark)
            w.f32(value);
    w.bytes(chunk.data(), chunk.size());
    auto made = settings;
    made.beats = beats.analysed;
    // made.beats is set to match beats.analysed so the printed text agrees with the flags byte.
    const auto printed = made.print();
    w.bytes(printed.data(), printed.size());
    w.bytes(chordEngineVersion.data(), chordEngineVersion.size());
    w.bytes(beatEngineVersion.data(), beatEngineVersion.size());
    return std::move(w.out);
}

bool StoredAnalysis::parse(const std::string& bytes, StoredAnalysis& out, std::string& error)
{
    const auto startsWith = [&](const char* magic) {
        return bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), magic, sizeof(kMagic)) == 0;
    };
    const bool current = startsWith(kMagic);
    const bool version3 = startsWith(kMagicVersion3);
    const bool version1 = startsWith(kMagicVersion1);
    // Version 2 needs no flag of its own: it differs from version 1 by beatPhase and from version
    // 3 by lacking the printed settings and the engine versions.
    if (! current && ! version3 && ! version1 && ! startsWith(kMagicVersion2))
    {
        error = "not a data chunk of this module (it starts with other bytes)";
        return false;
    }
    Reader r(bytes);
    StoredAnalysis s;
    uint8_t analysed = 0, extended = 0, minor = 0, merge = 0;
    uint32_t numMarks = 0;
    uint64_t length = 0;
    // Each && stops at the first short read. Version 1 has no beatPhase, so that field keeps its
    // default of -1.
    bool ok = r.take(sizeof(kMagic)) && r.bytes(s.source) && r.f64(s.sampleRate) && r.i32(s.numChannels)
              && r.u64(length) && r.u8(analysed) && r.f32(s.beats.tempoBpm) && r.i32(s.beats.timeSignatureIdx)
              && r.i32(s.beats.firstDownbeatIdx) && (version1 || r.i32(s.beats.beatPhase)) && r.u32(numMarks)
              && numMarks <= kMaxBeats;
    if (ok)
    {
        // The marks are sized only after the count has passed kMaxBeats; every float still goes
        // through a checked read.
        s.beats.marks.resize(numMarks);
        for (auto& mark : s.beats.marks)
            for (float& value : mark)
                ok = ok && r.f32(value);
    }
    auto& decode = s.settings.decode;
    // Analyses stored before decoding in context existed say nothing of it: they were plain.
    decode.context = ContextDecoding::off;
    // Before version 4 the settings came as numbers, and from version 3 also printed.
    ok = ok
         && (current
             || (r.u8(extended) && r.f32(decode.bassWeight) && r.i32(decode.keyRootPitchClass) && r.u8(minor)
                 && r.f32(decode.keyWeight) && r.u8(merge) && r.i32(decode.maxAlternatives)));
    std::string chunk, printed;
    const bool named = current || version3;
    ok = ok && r.bytes(chunk)
         && (! named || (r.bytes(printed) && r.bytes(s.chordEngineVersion) && r.bytes(s.beatEngineVersion)))
         && r.atEnd();
    if (! ok)
    {
        error = "damaged data chunk (cut short or with extra bytes)";
        return false;
    }
    // The length is later cast to long long, so values above INT64_MAX are refused. A
    // maxAlternatives outside 0..64 is refused as well.
    if (! (std::isfinite(s.sampleRate) && s.sampleRate > 0.0) || s.numChannels < 1 || length > (uint64_t) INT64_MAX
        || decode.maxAlternatives < 0 || decode.maxAlternatives > 64)
    {
        error = "damaged data chunk (impossible audio format or settings)";
        return false;
    }
    s.lengthInFrames = (long long) length;
    s.beats.analysed = (analysed & 1) != 0;
    s.settings.beats = s.beats.analysed;
    // A clear bit 1 means v4, which includes every record that never set it.
    s.settings.beatEngine = (analysed & 2) != 0 ? BeatEngineVersion::v3 : BeatEngineVersion::v4;
    if (! current)
    {
        decode.extendedDictionary = extended != 0;
        // The old extended byte is 0 for major and minor only, 1 for extended and 2 for extended
        // with inversions. The minor byte uses bit 0 for a minor key and bit 1 for an automatic
        // key.
        decode.withInversions = extended == 2;
        decode.keyIsMinor = (minor & 1) != 0;
        decode.autoKey = (minor & 2) != 0;
        decode.merge = merge != 0;
    }
    // The printed settings name the variant in words, so later variants need no new bits.
    std::string why;
    if (named && ! AnalysisSettings::parse(printed, s.settings, why))
    {
        error = "damaged data chunk (" + why + ")";
        return false;
    }
    // This is set again after parsing, so the flags byte decides beat tracking whatever the
    // printed settings say.
    s.settings.beats = s.beats.analysed;
    s.chunk.assign(chunk.begin(), chunk.end());
    // out is replaced only after every check has passed, so a failed parse leaves it as it was.
    out = std::move(s);
    return true;
}
