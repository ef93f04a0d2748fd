/*
 * Implements the chord engine behind LumoIf and the byte format it saves analyses in. Audio enters
 * the owned ChromagramExtraction through PreProcess until FinishPreProcess closes the stream, or
 * SetDataChunk loads treble and bass pitch series that GetDataChunk or GetCompactDataChunk wrote
 * earlier. Process builds a Chromagram2ChordSequenceMapper from the stacked chroma and the values
 * the Set calls stored, and GetResult reads the decoded chords from that mapper. The state member
 * enforces this order (collecting, pre-processed, processed), and each call checks it first. Every
 * count, value and frequency in a chunk is a big-endian 32-bit word following four magic bytes.
 */
#include "chord_engine/CLumo.h"

#include "chord_engine/Chromagram2ChordSequenceMapper.h"
#include "chord_engine/LumoDictionary.h"
#include "chord_engine/PitchResultInfo.h"
#include "dsp/tezAllocator.h"
#include "dsp/tezFactory.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// "tez" with its terminating NUL, read as a little-endian int and written big-endian.
const std::uint8_t kMagicBytes[4] = { 0x00, 0x7A, 0x65, 0x74 };

// Far above any pitch axis the engine uses; keeps a forged header from
// describing frames of absurd width.
constexpr int kMaxPitchesPerFrame = 65536;

// Writes the most significant byte first and advances the cursor by four, so 258 becomes the bytes
// 0, 0, 1, 2; the caller must provide four bytes of room.
void writeUInt32(std::uint8_t*& out, std::uint32_t value)
{
    out[0] = std::uint8_t(value >> 24);
    out[1] = std::uint8_t(value >> 16);
    out[2] = std::uint8_t(value >> 8);
    out[3] = std::uint8_t(value);
    out += 4;
}

// Copies the float's bit pattern unchanged, so negative zero and NaN payloads survive the trip
// through readFloat.
void writeFloat(std::uint8_t*& out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt32(out, bits);
}

// Inverse of writeUInt32: assembles four bytes big-endian and moves the cursor past them; the
// caller must have checked that the bytes exist.
std::uint32_t readUInt32(const std::uint8_t*& in)
{
    const std::uint32_t value = (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16)
                                | (std::uint32_t(in[2]) << 8) | std::uint32_t(in[3]);
    in += 4;
    return value;
}

// Reinterprets the word as two's complement, so a word with its top bit set comes back negative,
// and isPlausibleCount then rejects it.
int readInt(const std::uint8_t*& in)
{
    const std::uint32_t bits = readUInt32(in);
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float readFloat(const std::uint8_t*& in)
{
    const std::uint32_t bits = readUInt32(in);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Exact size of the plain chunk: the header, then per observation a time stamp and one float per
// treble and bass pitch, then one frequency per pitch. For 2 observations, 3 treble and 1 bass
// pitch: 24 + 4 * (2 * 5 + 4) = 80. Computed in 64 bits so callers can compare the result with
// INT_MAX.
std::int64_t computeDataChunkSize(std::int64_t numObservations, std::int64_t numTreble, std::int64_t numBass)
{
    return CLumo::kDataChunkHeaderBytes + 4 * (numObservations * (1 + numTreble + numBass) + numTreble + numBass);
}

// Zero is rejected too, so a loaded chunk has at least one observation and one pitch in each
// register.
bool isPlausibleCount(int count, int maximum)
{
    return count >= 1 && count <= maximum;
}
}

//==============================================================================
int LumoIf::GetVersion(VersionType part)
{
    switch (part)
    {
        case kMajor: return 1;
        case kMinor: return 4;
        case kPatch: return 2;
        case kBuild: return 27486;
    }
    return 0;
}

const char* LumoIf::GetBuildDate()
{
    return "Dec 16 2021";
}

// The negated range test also rejects NaN, and nothing is allocated for a rejected rate;
// construction itself runs inside tezCreateInstance with the codes passed to it.
int LumoIf::CreateInstance(LumoIf*& out, float sampleRate, int fileSizeInFrames, int numChannels)
{
    // Rates outside the range make no sense for audio and would size the
    // resampler's buffers absurdly.
    if (! std::isfinite(sampleRate) || sampleRate < 1000.0f || sampleRate > 768000.0f)
        return kInvalidParam;
    return tezCreateInstance(out, { kMemError, kInvalidParam, kInvalidParam },
                             [&] { return new CLumo(sampleRate, fileSizeInFrames, numChannels); });
}

void LumoIf::DestroyInstance(LumoIf*& instance)
{
    tezDestroyInstance(instance, kNoError);
}

//==============================================================================
void* CLumo::operator new(size_t numBytes)
{
    // The allocator takes an int size, so larger requests fail as std::bad_alloc, just as an
    // exhausted heap does.
    if (numBytes > size_t(INT_MAX))
        throw std::bad_alloc();
    return tezAllocator::malloc(int(numBytes), 8);
}

void CLumo::operator delete(void* p)
{
    if (p != nullptr)
        tezAllocator::free(p);
}

CLumo::CLumo(float sampleRate, int fileSizeInFrames, int numChannels)
    : extraction(sampleRate, fileSizeInFrames, numChannels)
{
}

// The mapper is destroyed before the custom dictionary, because Process hands the mapper that
// dictionary's pointer.
CLumo::~CLumo()
{
    deleteMapper();
    delete customDictionary;
}

// Nulling the pointer lets Process, GetResult and the diagnostics rely on mapper == nullptr
// meaning that no decoding exists.
void CLumo::deleteMapper()
{
    delete mapper;
    mapper = nullptr;
}

int CLumo::SetTuningFrequency(float hz)
{
    return extraction.setTuningFrequency(hz) ? kNoError : kInvalidParam;
}

int CLumo::SetKey(LumoGlobals::Key newKey, float weight)
{
    // Written as a negated range test so that NaN is rejected as well.
    if (! (weight >= 0.0f && weight <= 1.0f))
        return kInvalidParam;
    // A key prior needs a key: the tetrads of a key without root do not exist.
    if (weight > 1e-4f && newKey.GetRootPitch() == LumoGlobals::kPitchClassNone)
        return kInvalidParam;
    // A weight of at most 1e-4 counts as no prior, so any key, even one without a root, is
    // accepted with it.
    key = newKey;
    keyWeight = weight;
    return kNoError;
}

int CLumo::SetBassWeight(float weight)
{
    if (! (weight >= 0.0f && weight <= 1.0f))
        return kInvalidParam;
    // Stores the complement: a weight of 0.35 gives the default factor of 0.65.
    bassFactor = 1.0f - weight;
    return kNoError;
}

int CLumo::SetChordDictionaryType(ChordDictionaryType type)
{
    // kCustom is refused here; only SetCustomChordDictionary selects it, so the custom type is
    // never chosen without its dictionary.
    if (type != kMajorMinor && type != kExtended && type != kExtendedWithInversions)
        return kInvalidParam;
    dictionaryType = type;
    return kNoError;
}

LumoIf::ChordDictionaryType CLumo::GetChordDictionaryType() const
{
    return dictionaryType;
}

int CLumo::SetCustomChordDictionary(const LumoDictionaryIf* dictionary)
{
    if (dictionary == nullptr)
        return kInvalidParam;
    try
    {
        // Works on a private copy, so the caller's dictionary is not modified by the no-chord step
        // below.
        auto copy = std::make_unique<LumoDictionary>(*dictionary);
        const LumoGlobals::Chord noChord(LumoGlobals::kPitchClassNone, LumoGlobals::kChordTypeNone);
        // Makes the no-chord a candidate, adding it with weight 0.5 when the caller left it out.
        if (! copy->contains(noChord))
            copy->AddChord(noChord, 0.5f);
        // The old dictionary is replaced only after the copy is complete, so an allocation failure
        // leaves the previous dictionary and type in place.
        delete customDictionary;
        customDictionary = copy.release();
        dictionaryType = kCustom;
        return kNoError;
    }
    catch (const std::bad_alloc&)
    {
        return kMemError;
    }
}

int CLumo::PreProcess(const float* const* data, int numFrames)
{
    if (state != kCollecting)
        return kFunctionNotAllowed;
    // On an empty block the call succeeds before any channel pointer is looked at.
    if (data == nullptr || numFrames < 0)
        return kInvalidParam;
    if (numFrames == 0)
        return kNoError;
    // data must hold one pointer for each channel given at construction, and all of them are
    // checked before any sample is read.
    for (int channel = 0; channel < extraction.getNumChannels(); ++channel)
        if (data[channel] == nullptr)
            return kInvalidParam;
    try
    {
        return extraction.process(data, numFrames) ? kNoError : kInvalidParam;
    }
    catch (const std::bad_alloc&)
    {
        return kMemError;
    }
}

int CLumo::FinishPreProcess()
{
    // A second call fails with kFunctionNotAllowed, because the state has already left collecting.
    if (state != kCollecting)
        return kFunctionNotAllowed;
    try
    {
        extraction.finishProcess();
        // Changed only after finishProcess returns, so a throw leaves the engine collecting.
        state = kPreProcessed;
        return kNoError;
    }
    catch (const std::bad_alloc&)
    {
        return kMemError;
    }
}

int CLumo::Process(const CkaDENZResultIf* beats)
{
    // Accepts a closed stream or a loaded chunk, and may run again after a result, for example
    // with new settings.
    if (state < kPreProcessed)
        return kNotPreProcessed;

    // The old decoder's matrices serve the new one: a re-decode then costs no fresh memory.
    std::unique_ptr<Viterbi> decoder = mapper != nullptr ? mapper->releaseDecoder() : nullptr;
    // The old mapper is discarded and the state lowered before anything can fail, so any failure
    // below leaves no result and GetResult answers kNotProcessed.
    deleteMapper();
    state = kPreProcessed;
    try
    {
        std::unique_ptr<CTimeSeries<float>> chroma(extraction.getStackedTrebleAndBassChroma(chromaShaping));
        // Every setting is copied into the new mapper here, so Set calls made afterwards take
        // effect only in the next Process.
        auto newMapper = std::make_unique<Chromagram2ChordSequenceMapper>(chroma->getNumFrames(), dictionaryType,
                                                                          customDictionary, std::move(decoder));
        newMapper->setKeepProbabilityMatrix(keepProbabilityMatrix);
        newMapper->setKeyContext(keyStretches, borrowedChangeWeight, otherChangeWeight);
        newMapper->setAddedNoteCheck(addedNoteThreshold);
        newMapper->setInversionCheck(inversionRatio);
        if (! newMapper->process(*chroma, 0, 12, bassFactor, beats, key, keyWeight))
            return kInvalidParam;
        // The engine takes ownership only after the decoder succeeds.
        mapper = newMapper.release();
        state = kProcessed;
        return kNoError;
    }
    catch (const std::bad_alloc&)
    {
        return kMemError;
    }
    catch (...)
    {
        // Only a rejected setting can get here (e.g. a custom chord the music
        // theory cannot build); no failure leaves the engine.
        return kInvalidParam;
    }
}

int CLumo::GetResult(LumoResultIf* result, bool merge) const
{
    // Loading a chunk after Process lowers the state, so this answers kNotProcessed until Process
    // runs again.
    if (state < kProcessed || mapper == nullptr)
        return kNotProcessed;
    if (result == nullptr)
        return kInvalidParam;
    try
    {
        mapper->getResult(result, merge);
        return kNoError;
    }
    catch (const std::bad_alloc&)
    {
        return kMemError;
    }
    catch (...)
    {
        return kInvalidParam;
    }
}

int CLumo::GetTuningFrequency(float& hz) const
{
    // hz is left untouched until the stream is closed or a chunk is loaded.
    if (state < kPreProcessed)
        return kNotPreProcessed;
    hz = extraction.getTuningFrequency();
    return kNoError;
}

int CLumo::GetDataChunkSizeInBytes() const
{
    // A return of 0 signals both cases, too early and larger than INT_MAX bytes; GetDataChunk
    // relies on it to write nothing.
    if (state < kPreProcessed)
        return 0;
    const std::int64_t size = computeDataChunkSize(extraction.getNumObservations(), extraction.getNumTreblePitches(),
                                                   extraction.getNumBassPitches());
    // An analysis too long for an int-sized chunk cannot be exported.
    return size <= INT_MAX ? int(size) : 0;
}

void CLumo::GetDataChunk(void* buffer) const
{
    // The buffer must hold GetDataChunkSizeInBytes() bytes.
    if (state < kPreProcessed || buffer == nullptr || GetDataChunkSizeInBytes() == 0)
        return;

    const auto& treble = extraction.getTrebleSeries();
    const auto& bass = extraction.getBassSeries();
    // The header member is mutable so that this const call can record what it writes; SetDataChunk
    // stores a loaded header there too.
    std::memcpy(header.magic, "tez", 4);
    header.version = kDataChunkVersion;
    header.numTreblePitches = treble.getDimension();
    header.numBassPitches = bass.getDimension();
    header.numObservations = treble.getNumFrames();

    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memcpy(out, kMagicBytes, 4);
    out += 4;
    writeUInt32(out, std::uint32_t(header.version));
    writeUInt32(out, std::uint32_t(header.numTreblePitches));
    writeUInt32(out, std::uint32_t(header.numBassPitches));
    writeUInt32(out, std::uint32_t(header.numObservations));
    writeFloat(out, extraction.getTuningFrequency());

    Vector<float> trebleValues(header.numTreblePitches), bassValues(header.numBassPitches);
    // Each frame holds the time stamp taken from the treble series, then every treble value and
    // every bass value, zeros included.
    for (int frame = 0; frame < header.numObservations; ++frame)
    {
        writeFloat(out, treble.getTimeStamp(frame));
        treble.readFrame(frame, trebleValues.data());
        bass.readFrame(frame, bassValues.data());
        for (int i = 0; i < header.numTreblePitches; ++i)
            writeFloat(out, trebleValues[i]);
        for (int i = 0; i < header.numBassPitches; ++i)
            writeFloat(out, bassValues[i]);
    }

    // Frequencies come from each series' info when it is a PitchResultInfo; a missing entry is
    // written as 0.
    const auto* trebleInfo = dynamic_cast<const PitchResultInfo*>(treble.getInfo());
    const auto* bassInfo = dynamic_cast<const PitchResultInfo*>(bass.getInfo());
    for (int i = 0; i < header.numTreblePitches; ++i)
        writeFloat(out, trebleInfo != nullptr && i < trebleInfo->getNumPitches() ? trebleInfo->getPitchFrequencies()[i]
                                                                                 : 0.0f);
    for (int i = 0; i < header.numBassPitches; ++i)
        writeFloat(out,
                   bassInfo != nullptr && i < bassInfo->getNumPitches() ? bassInfo->getPitchFrequencies()[i] : 0.0f);
}

int CLumo::GetCompactDataChunk(std::vector<unsigned char>& chunk) const
{
    // Cleared first, so every failure returns an empty vector.
    chunk.clear();
    if (state < kPreProcessed)
        return kNotPreProcessed;
    const auto& treble = extraction.getTrebleSeries();
    const auto& bass = extraction.getBassSeries();
    const int numTreble = treble.getDimension(), numBass = bass.getDimension();
    // One 32-bit mask word for every 32 pitches, rounded up: 40 treble pitches take 2 words and 12
    // bass pitches take 1.
    const int trebleWords = (numTreble + 31) / 32, bassWords = (numBass + 31) / 32;
    const std::int64_t numFrames = treble.getNumFrames();
    // The header, per frame a time stamp and both masks, one word per stored value of both series,
    // then the frequencies; computed in 64 bits so the INT_MAX test runs before any allocation.
    const std::int64_t size =
        kDataChunkHeaderBytes
        + 4
              * (numFrames * (1 + trebleWords + bassWords)
                 + (std::int64_t)(treble.getNumStoredValues() + bass.getNumStoredValues()) + numTreble + numBass);
    if (size > INT_MAX)
        return kMemError;
    try
    {
        chunk.resize((size_t) size);
        Vector<float> trebleValues(numTreble), bassValues(numBass);
        auto* out = chunk.data();
        std::memcpy(out, kMagicBytes, 4);
        out += 4;
        writeUInt32(out, std::uint32_t(kCompactDataChunkVersion));
        writeUInt32(out, std::uint32_t(numTreble));
        writeUInt32(out, std::uint32_t(numBass));
        writeUInt32(out, std::uint32_t(numFrames));
        writeFloat(out, extraction.getTuningFrequency());
        // Writes one register of a frame: the masks, where bit i of word w marks pitch 32w + i,
        // then only the marked values in pitch order. Only an all-zero bit pattern is left out, so
        // negative zero is kept. Values 0, 0.5, 0, 0.25 give the mask 10 followed by 0.5 and 0.25.
        const auto writeFrame = [&out](const Vector<float>& values) {
            const int count = values.size();
            for (int word = 0; word < (count + 31) / 32; ++word)
            {
                std::uint32_t bits = 0;
                for (int i = word * 32; i < std::min(count, word * 32 + 32); ++i)
                {
                    std::uint32_t pattern;
                    std::memcpy(&pattern, &values[i], sizeof pattern);
                    bits |= (pattern != 0u ? 1u : 0u) << (i - word * 32);
                }
                writeUInt32(out, bits);
            }
            for (int i = 0; i < count; ++i)
            {
                std::uint32_t pattern;
                std::memcpy(&pattern, &values[i], sizeof pattern);
                if (pattern != 0u)
                    writeUInt32(out, pattern);
            }
        };
        for (int frame = 0; frame < (int) numFrames; ++frame)
        {
            writeFloat(out, treble.getTimeStamp(frame));
            treble.readFrame(frame, trebleValues.data());
            bass.readFrame(frame, bassValues.data());
            writeFrame(trebleValues);
            writeFrame(bassValues);
        }
        const auto* trebleInfo = dynamic_cast<const PitchResultInfo*>(treble.getInfo());
        const auto* bassInfo = dynamic_cast<const PitchResultInfo*>(bass.getInfo());
        for (int i = 0; i < numTreble; ++i)
            writeFloat(out, trebleInfo != nullptr && i < trebleInfo->getNumPitches()
                                ? trebleInfo->getPitchFrequencies()[i]
                                : 0.0f);
        for (int i = 0; i < numBass; ++i)
            writeFloat(out, bassInfo != nullptr && i < bassInfo->getNumPitches() ? bassInfo->getPitchFrequencies()[i]
                                                                                 : 0.0f);
        return kNoError;
    }
    catch (const std::bad_alloc&)
    {
        chunk.clear();
        return kMemError;
    }
}

int CLumo::SetDataChunk(const void* buffer, int sizeInBytes)
{
    // The chunk may come from a file: check every count and value before
    // anything is read beyond it or stored.
    if (buffer == nullptr || sizeInBytes < kDataChunkHeaderBytes)
        return kInvalidDataChunk;

    // The 24-byte minimum covers the magic and the five header words read next, so those reads
    // stay in bounds.
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (std::memcmp(in, kMagicBytes, 4) != 0)
        return kInvalidDataChunk;
    in += 4;

    DataChunkHeader read;
    std::memcpy(read.magic, "tez", 4);
    read.version = readInt(in);
    read.numTreblePitches = readInt(in);
    read.numBassPitches = readInt(in);
    read.numObservations = readInt(in);
    const float tuningHz = readFloat(in);

    // Counts are bounded before any size is computed from them.
    if (! isPlausibleCount(read.numTreblePitches, kMaxPitchesPerFrame)
        || ! isPlausibleCount(read.numBassPitches, kMaxPitchesPerFrame)
        || ! isPlausibleCount(read.numObservations, INT_MAX))
        return kInvalidDataChunk;
    // Any other version is read as the plain layout, whose size must then match exactly.
    const bool compact = read.version == kCompactDataChunkVersion;
    // The compact form's size follows from its bits: each frame is checked as it is read.
    const std::int64_t smallestSize =
        kDataChunkHeaderBytes
        + 4
              * (std::int64_t(read.numObservations)
                     * (1 + (read.numTreblePitches + 31) / 32 + (read.numBassPitches + 31) / 32)
                 + read.numTreblePitches + read.numBassPitches);
    // smallestSize counts no stored values. For 2 observations, 40 treble and 12 bass pitches it
    // is 24 + 4 * (2 * 4 + 52) = 264, and a compact chunk must be at least that long.
    if (compact ? smallestSize > sizeInBytes
                : computeDataChunkSize(read.numObservations, read.numTreblePitches, read.numBassPitches) != sizeInBytes)
        return kInvalidDataChunk;
    const auto* end = static_cast<const std::uint8_t*>(buffer) + sizeInBytes;
    // Checked before any series is built, but applied only once everything else has passed.
    if (! ChromagramExtraction::isAcceptedTuningFrequency(tuningHz))
        return kInvalidDataChunk;

    try
    {
        const int numFrames = read.numObservations;
        // The series are built apart from the extraction, so a chunk rejected at any point leaves
        // the current analysis as it was.
        auto treble = std::make_unique<CompactPitchSeries>();
        auto bass = std::make_unique<CompactPitchSeries>();
        treble->init(read.numTreblePitches);
        bass->init(read.numBassPitches);
        Vector<float> trebleFrame(read.numTreblePitches), bassFrame(read.numBassPitches);

        // One frame of the compact form: its bits, then the values they mark; false when the
        // bytes run out or a value is not finite.
        std::vector<std::uint32_t> words;
        const auto readCompactFrame = [&](Vector<float>& values) {
            const int count = values.size();
            words.resize((size_t) ((count + 31) / 32));
            // Makes sure the mask words fit before reading them.
            if ((std::int64_t) words.size() * 4 > end - in)
                return false;
            std::int64_t numSet = 0;
            for (auto& word : words)
            {
                word = readUInt32(in);
                numSet += __builtin_popcount(word);
            }
            // numSet also counts bits past the last pitch, so this room test can only be stricter
            // than the values read; such bits then fail the final check.
            if (numSet * 4 > end - in)
                return false;
            for (int i = 0; i < count; ++i)
            {
                // Unmarked pitches are zero; a marked pitch takes the next float, which must be
                // finite.
                values[i] = 0.0f;
                if (((words[(size_t) (i / 32)] >> (i % 32)) & 1u) && ! std::isfinite(values[i] = readFloat(in)))
                    return false;
            }
            // Bits past the last pitch mark nothing.
            return count % 32 == 0 || (words.back() >> (count % 32)) == 0u;
        };
        for (int frame = 0; frame < numFrames; ++frame)
        {
            // Only the time stamp needs this test in the plain layout, because its total size was
            // matched exactly.
            if (end - in < 4)
                return kInvalidDataChunk;
            const float timeStamp = readFloat(in);
            if (! std::isfinite(timeStamp))
                return kInvalidDataChunk;
            if (compact)
            {
                if (! readCompactFrame(trebleFrame) || ! readCompactFrame(bassFrame))
                    return kInvalidDataChunk;
            }
            else
            {
                for (auto& value : trebleFrame)
                    if (! std::isfinite(value = readFloat(in)))
                        return kInvalidDataChunk;
                for (auto& value : bassFrame)
                    if (! std::isfinite(value = readFloat(in)))
                        return kInvalidDataChunk;
            }
            // A frame is appended only after all of it has passed, with the same time stamp for
            // both registers.
            treble->append(trebleFrame.data(), timeStamp);
            bass->append(bassFrame.data(), timeStamp);
        }
        // What is left are the pitch frequencies, exactly.
        if (end - in != 4 * std::int64_t(read.numTreblePitches + read.numBassPitches))
            return kInvalidDataChunk;

        // Pitch centre frequencies must be positive and finite for the chroma folding.
        Vector<float> trebleFreqs(read.numTreblePitches), bassFreqs(read.numBassPitches);
        for (auto* freqs : { &trebleFreqs, &bassFreqs })
            for (auto& value : *freqs)
            {
                value = readFloat(in);
                if (! (std::isfinite(value) && value > 0.0f))
                    return kInvalidDataChunk;
            }
        // Each series gets its frequencies as a PitchResultInfo, the type GetDataChunk looks for
        // when writing them.
        treble->setInfo(new PitchResultInfo(trebleFreqs));
        bass->setInfo(new PitchResultInfo(bassFreqs));

        // The extraction takes over both series only now, after every check has passed.
        extraction.adoptPitchSeries(std::move(treble), std::move(bass));
    }
    catch (const std::bad_alloc&)
    {
        return kMemError;
    }

    // Tuning, header and state change only on success, and the state becomes pre-processed even
    // after a Process.
    extraction.setTuningFrequency(tuningHz);
    header = read;
    state = kPreProcessed;
    return kNoError;
}

int CLumo::GetNumAnalysisBlocks() const
{
    // 0 until a Process succeeds, and again after a failed one.
    return mapper != nullptr ? mapper->getNumObservations() : 0;
}

int CLumo::GetNumViterbiStates() const
{
    return mapper != nullptr ? mapper->getNumViterbiStates() : 0;
}

void CLumo::GetProbabilityMatrix(float** rows) const
{
    if (mapper != nullptr && rows != nullptr)
        mapper->getProbabilityMatrix(rows);
}

void CLumo::SetKeyContext(const std::vector<Chromagram2ChordSequenceMapper::KeyStretch>& stretches,
                          float borrowedWeight, float otherWeight)
{
    // Only stored here; Process hands these values to the mapper.
    keyStretches = stretches;
    borrowedChangeWeight = borrowedWeight;
    otherChangeWeight = otherWeight;
}

int CLumo::GetChroma(std::vector<float>& timesInS, std::vector<float>& values) const
{
    timesInS.clear();
    values.clear();
    if (state < kPreProcessed)
        return kNotPreProcessed;
    try
    {
        // Unlike in Process, chromaShaping is not passed here.
        std::unique_ptr<CTimeSeries<float>> chroma(extraction.getStackedTrebleAndBassChroma());
        const int numFrames = chroma->getNumFrames();
        const int dimension = chroma->getDimension();
        timesInS.resize((size_t) numFrames);
        // Frames follow one another: value d of frame i sits at i * dimension + d.
        values.resize((size_t) numFrames * (size_t) dimension);
        for (int i = 0; i < numFrames; ++i)
        {
            timesInS[(size_t) i] = chroma->getTimeStamp(i);
            std::copy(chroma->getFrame(i), chroma->getFrame(i) + dimension,
                      values.begin() + (std::ptrdiff_t) i * dimension);
        }
        return kNoError;
    }
    catch (const std::bad_alloc&)
    {
        // Both vectors are emptied again, so a partly filled copy is never returned.
        timesInS.clear();
        values.clear();
        return kMemError;
    }
}
