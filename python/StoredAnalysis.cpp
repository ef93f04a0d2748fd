/*
 * Serialises a StoredAnalysis to a little-endian binary chunk and parses it back. Writer appends
 * fixed-width fields and length-prefixed byte strings. Reader reads the same fields, and each read
 * fails rather than running past the end. serialise writes only the current format. parse also
 * accepts the two older headers, skipping fields those lack, and rejects chunks that are cut
 * short, carry extra bytes or hold impossible values. The field order in serialise and parse must
 * match exactly.
 */
#include "python/StoredAnalysis.h"

#include "core/AnalysisSettings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Version 2 added the beat phase after the first downbeat; version 3 the settings in their
// printed form (which names the beat engine variant) and the engines' versions at the end.
const char kMagic[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '3' };
// The older headers are only recognised by parse; serialise never writes them.
const char kMagicVersion2[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '2' };
const char kMagicVersion1[8] = { 'L', 'U', 'M', 'O', 'A', 'N', 'A', '1' };
// Far above any song's beats; a corrupted count must not become a huge allocation.
constexpr uint32_t kMaxBeats = 1u << 22;

class Writer
{
public:
    void u8(uint8_t v) { out.push_back((char) v); }
    // Least significant byte first, so 0x01020304 is written as the bytes 04 03 02 01.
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
    // The float's bit pattern is copied unchanged, so the value reads back exactly.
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
    // A 64-bit length comes before the raw bytes, so a reader knows where the string ends.
    void bytes(const void* data, size_t size)
    {
        u64((uint64_t) size);
        out.append(static_cast<const char*>(data), size);
    }
    std::string out;
};

class Reader
{
public:
    explicit Reader(const std::string& bytes) : data(bytes) {}
    bool u8(uint8_t& v) { return take(1) && (v = (uint8_t) data[pos - 1], true); }
    bool u32(uint32_t& v)
    {
        // take moves the position only when enough bytes remain, so a failed read consumes
        // nothing.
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
        // The size is compared with the bytes remaining rather than adding it to pos, so a huge
        // corrupted size cannot wrap around.
        if (! u64(size) || size > data.size() - pos)
            return false;
        v.assign(data, pos, (size_t) size);
        pos += (size_t) size;
        return true;
    }
    // parse uses this to reject chunks with trailing bytes.
    bool atEnd() const { return pos == data.size(); }
    bool take(size_t n)
    {
        // pos never exceeds data.size(), so this subtraction cannot underflow.
        if (n > data.size() - pos)
            return false;
        pos += n;
        return true;
    }

private:
    // Only a reference is held, so the parsed string must outlive the Reader.
    const std::string& data;
    size_t pos = 0;
};
}

std::string StoredAnalysis::serialise() const
{
    Writer w;
    w.out.append(kMagic, sizeof(kMagic));
    w.bytes(source.data(), source.size());
    w.f64(sampleRate);
    w.i32(numChannels);
    w.u64((uint64_t) lengthInFrames);
    // Bit 0 marks whether beats were analysed; bit 1 marks the v3 beat engine.
    w.u8((beats.analysed ? 1 : 0) | (beatEngine == AnalysisCore::BeatEngineVersion::v3 ? 2 : 0));
    w.f32(beats.tempoBpm);
    w.i32(beats.timeSignatureIdx);
    w.i32(beats.firstDownbeatIdx);
    w.i32(beats.beatPhase);
    // Only the count is stored. The number of values in each mark comes from its type, and parse
    // relies on the same type when it resizes.
    w.u32((uint32_t) beats.marks.size());
    for (const auto& mark : beats.marks)
        for (float value : mark)
            w.f32(value);
    // 0 majmin, 1 extended, 2 extended with inversions
    w.u8(! settings.extendedDictionary ? 0 : settings.withInversions ? 2 : 1);
    w.f32(settings.bassWeight);
    w.i32(settings.keyRootPitchClass);
    // bit 0 minor, bit 1 the estimated key (older chunks have only bit 0)
    w.u8((settings.keyIsMinor ? 1 : 0) | (settings.autoKey ? 2 : 0));
    w.f32(settings.keyWeight);
    w.u8(settings.merge ? 1 : 0);
    w.i32(settings.maxAlternatives);
    w.bytes(chunk.data(), chunk.size());
    // The settings are also written in their printed form, so parse can recover fields that have
    // no bits here, such as the engine variant and inContext.
    AnalysisSettings made;
    made.beats = beats.analysed;
    made.beatEngine = beatEngine;
    made.decode = settings;
    const auto printed = made.print();
    w.bytes(printed.data(), printed.size());
    w.bytes(chordEngineVersion.data(), chordEngineVersion.size());
    w.bytes(beatEngineVersion.data(), beatEngineVersion.size());
    return std::move(w.out);
}

bool StoredAnalysis::parse(const std::string& bytes, StoredAnalysis& out, std::string& error)
{
    // A header needs the full eight bytes; a shorter input matches no version.
    const auto startsWith = [&](const char* magic) {
        return bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), magic, sizeof(kMagic)) == 0;
    };
    const bool current = startsWith(kMagic);
    const bool version1 = startsWith(kMagicVersion1);
    // Version 2 is the remaining case: neither current nor version1, yet one of the three headers.
    if (! current && ! version1 && ! startsWith(kMagicVersion2))
    {
        error = "not a data chunk of this module (it starts with other bytes)";
        return false;
    }
    Reader r(bytes);
    StoredAnalysis s;
    uint8_t analysed = 0, extended = 0, minor = 0, merge = 0;
    uint32_t numMarks = 0;
    uint64_t length = 0;
    // Version 1 chunks have no beat phase, so it keeps its default. The marks count is capped
    // before any allocation.
    bool ok = r.take(sizeof(kMagic)) && r.bytes(s.source) && r.f64(s.sampleRate) && r.i32(s.numChannels)
              && r.u64(length) && r.u8(analysed) && r.f32(s.beats.tempoBpm) && r.i32(s.beats.timeSignatureIdx)
              && r.i32(s.beats.firstDownbeatIdx) && (version1 || r.i32(s.beats.beatPhase)) && r.u32(numMarks)
              && numMarks <= kMaxBeats;
    if (ok)
    {
        s.beats.marks.resize(numMarks);
        for (auto& mark : s.beats.marks)
            for (float& value : mark)
                ok = ok && r.f32(value);
    }
    ok = ok && r.u8(extended) && r.f32(s.settings.bassWeight) && r.i32(s.settings.keyRootPitchClass) && r.u8(minor)
         && r.f32(s.settings.keyWeight) && r.u8(merge) && r.i32(s.settings.maxAlternatives);
    std::string chunk, printed;
    // Only current chunks carry the printed settings and engine versions. Older ones leave the
    // versions empty, and fromStored then keeps the engine's own beat version.
    ok = ok && r.bytes(chunk)
         && (! current || (r.bytes(printed) && r.bytes(s.chordEngineVersion) && r.bytes(s.beatEngineVersion)))
         && r.atEnd();
    if (! ok)
    {
        error = "damaged data chunk (cut short or with extra bytes)";
        return false;
    }
    // Beyond the layout, the values must be usable: a finite positive rate, at least one channel,
    // a length that fits a signed 64-bit count, and 0 to 64 alternatives.
    if (! (std::isfinite(s.sampleRate) && s.sampleRate > 0.0) || s.numChannels < 1 || length > (uint64_t) INT64_MAX
        || s.settings.maxAlternatives < 0 || s.settings.maxAlternatives > 64)
    {
        error = "damaged data chunk (impossible audio format or settings)";
        return false;
    }
    s.lengthInFrames = (long long) length;
    s.beats.analysed = (analysed & 1) != 0;
    // A clear bit 1 means the v4 beat engine.
    s.beatEngine = (analysed & 2) != 0 ? AnalysisCore::BeatEngineVersion::v3 : AnalysisCore::BeatEngineVersion::v4;
    s.settings.extendedDictionary = extended != 0;
    // Any nonzero value means extended; only 2 adds inversions, so 1 gives extended without
    // inversions.
    s.settings.withInversions = extended == 2;
    s.settings.keyIsMinor = (minor & 1) != 0;
    s.settings.autoKey = (minor & 2) != 0;
    s.settings.merge = merge != 0;
    // The printed settings name the variant in words, so later variants need no new bits.
    AnalysisSettings made;
    made.beats = s.beats.analysed;
    made.beatEngine = s.beatEngine;
    made.decode = s.settings;
    std::string why;
    // Older chunks skip this parse, so `made` keeps the values copied from `s`, and the two
    // assignments below leave them unchanged.
    if (current && ! AnalysisSettings::parse(printed, made, why))
    {
        error = "damaged data chunk (" + why + ")";
        return false;
    }
    s.beatEngine = made.beatEngine;
    s.settings.inContext = made.decode.inContext;
    s.chunk.assign(chunk.begin(), chunk.end());
    // `out` is written only on success; every error path leaves it as it was.
    out = std::move(s);
    return true;
}
