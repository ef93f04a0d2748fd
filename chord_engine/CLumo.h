#pragma once

#include "chord_engine/Chromagram2ChordSequenceMapper.h"
#include "chord_engine/ChromagramExtraction.h"
#include "chord_engine/LumoGlobals.h"
#include "chord_engine/LumoIf.h"

#include <vector>

class Chromagram2ChordSequenceMapper;
class LumoDictionary;

// The chord engine: owns the chromagram extraction (all audio work) and, after
// Process, the mapper that decodes the chords. States: 0 collecting audio,
// 1 pre-processed (stream closed or chunk loaded), 2 processed.
class CLumo : public LumoIf
{
public:
    // Throws what the extraction throws (std::invalid_argument, std::bad_alloc).
    CLumo(float sampleRate, int fileSizeInFrames, int numChannels);
    ~CLumo() override;
    CLumo(const CLumo&) = delete;
    CLumo& operator=(const CLumo&) = delete;

    // The whole object lives in memory from the aligned allocator.
    static void* operator new(size_t numBytes);
    static void operator delete(void* p);

    int SetTuningFrequency(float hz) override;
    int SetKey(LumoGlobals::Key key, float weight) override;
    int SetBassWeight(float weight) override;
    int SetChordDictionaryType(ChordDictionaryType type) override;
    ChordDictionaryType GetChordDictionaryType() const override;
    int SetCustomChordDictionary(const LumoDictionaryIf* dictionary) override;
    int PreProcess(const float* const* data, int numFrames) override;
    int FinishPreProcess() override;
    int Process(const CkaDENZResultIf* beats) override;
    int GetResult(LumoResultIf* result, bool merge) const override;
    int GetTuningFrequency(float& hz) const override;
    void GetDataChunk(void* buffer) const override;
    int GetDataChunkSizeInBytes() const override;
    int SetDataChunk(const void* buffer, int sizeInBytes) override;

    // Diagnostics, valid after a successful Process (0 / nothing before).
    int GetNumAnalysisBlocks() const;
    int GetNumViterbiStates() const;
    // rows: GetNumAnalysisBlocks() rows of GetNumViterbiStates() floats; all zero unless
    // SetKeepProbabilityMatrix(true) came before Process (frames x states more memory).
    void GetProbabilityMatrix(float** rows) const;
    void SetKeepProbabilityMatrix(bool keep) { keepProbabilityMatrix = keep; }
    // The chroma the decoder reads, valid once the stream is closed or a chunk loaded:
    // per frame its time stamp in seconds and 24 values, treble 0-11 and bass 12-23
    // (0 = C .. 11 = B, each half summing to 1). kNotPreProcessed before, kMemError
    // when memory runs out (both vectors then empty).
    // Decoding in context for the next Process(): the song's key stretches and the change
    // weights of borrowed and other chords (see Chromagram2ChordSequenceMapper::setKeyContext);
    // empty stretches: the design's decoding.
    void SetKeyContext(const std::vector<Chromagram2ChordSequenceMapper::KeyStretch>& stretches, float borrowedWeight,
                       float otherWeight);
    // For the next Process(): see Chromagram2ChordSequenceMapper::setAddedNoteCheck (0: off).
    void SetAddedNoteCheck(float threshold) { addedNoteThreshold = threshold; }
    // For the next Process(): see Chromagram2ChordSequenceMapper::setInversionCheck (0: off).
    void SetInversionCheck(float ratio) { inversionRatio = ratio; }
    // For the next Process(): the chords are decoded from the salience shaped so (the key
    // estimate keeps the plain chroma); default: as it is.
    void SetChromaShaping(const ChromagramExtraction::Shaping& shaping) { chromaShaping = shaping; }
    int GetChroma(std::vector<float>& timesInS, std::vector<float>& values) const;

    static constexpr int kDataChunkVersion = 10402; // 1.4.2
    // The same analysis without the salience's zeros: per frame its time stamp, then for the
    // treble and then the bass one bit per pitch (32 a word, the lowest pitch in the lowest
    // bit) followed by the values of the set bits; SetDataChunk reads both forms. kMemError
    // when memory runs out, kNotPreProcessed before the stream is closed (out then empty).
    static constexpr int kCompactDataChunkVersion = 1010402;
    int GetCompactDataChunk(std::vector<unsigned char>& out) const;
    static constexpr int kDataChunkHeaderBytes = 24;

private:
    enum ProcessingState
    {
        kCollecting = 0,
        kPreProcessed = 1,
        kProcessed = 2
    };

    struct DataChunkHeader
    {
        char magic[4] = { 0, 0, 0, 0 };
        int version = 0;
        int numTreblePitches = 0;
        int numBassPitches = 0;
        int numObservations = 0;
    };

    void deleteMapper();

    mutable DataChunkHeader header;
    ChromagramExtraction extraction;
    Chromagram2ChordSequenceMapper* mapper = nullptr;
    ChordDictionaryType dictionaryType = kExtended;
    LumoDictionary* customDictionary = nullptr;
    float bassFactor = 0.65f; // 1 - bass weight
    float keyWeight = 0.0f;
    LumoGlobals::Key key;
    std::vector<Chromagram2ChordSequenceMapper::KeyStretch> keyStretches;
    float borrowedChangeWeight = 1.0f;
    float otherChangeWeight = 1.0f;
    float addedNoteThreshold = 0.0f;
    float inversionRatio = 0.0f;
    ChromagramExtraction::Shaping chromaShaping;
    int state = kCollecting;
    bool keepProbabilityMatrix = false;
};
