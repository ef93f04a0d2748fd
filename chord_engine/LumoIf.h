#pragma once

#include "chord_engine/LumoGlobals.h"

class CkaDENZResultIf;
class LumoDictionaryIf;
class LumoResultIf;

// Public face of the chord-recognition engine. One instance per audio file:
// stream the file in blocks (PreProcess), close the stream (FinishPreProcess),
// decode with an optional beat grid (Process) and read the chords (GetResult).
// Decoding can be repeated on the stored analysis with another dictionary or
// key; the stored analysis can be exported and imported as a big-endian data
// chunk. An instance is used by one thread at a time; no call throws.
class LumoIf
{
public:
    // Which chords the decoder chooses from.
    enum ChordDictionaryType : int
    {
        kMajorMinor = 0, // major and minor triads on all 12 roots plus no-chord
        kExtended = 1,   // triads, sixth and seventh chords on all 12 roots plus no-chord
        kCustom = 2,     // the dictionary given through SetCustomChordDictionary
        // kExtended plus each triad over its third and fifth and each seventh chord over
        // its third, fifth and seventh; chords carry their bass note
        kExtendedWithInversions = 3
    };

    enum VersionType : int
    {
        kMajor = 0,
        kMinor = 1,
        kPatch = 2,
        kBuild = 3
    };

    enum ErrorCode_t : int
    {
        kNoError = 0,
        kMemError = 1,           // an allocation failed
        kInvalidParam = 2,       // an argument is out of range or rejected
        kFunctionNotAllowed = 3, // PreProcess or FinishPreProcess after the stream was closed or a chunk loaded
        kNotPreProcessed = 5,    // Process or GetTuningFrequency before FinishPreProcess
        kNotProcessed = 6,       // GetResult before a successful Process
        kInvalidDataChunk = 7    // SetDataChunk with a malformed block
    };

    // 1, 4, 2, 27486 for kMajor .. kBuild; 0 for anything else.
    static int GetVersion(VersionType part);
    static const char* GetBuildDate();

    // sampleRate: Hz of the streamed audio, finite and within 1000..768000.
    // fileSizeInFrames: expected stream length at that rate (a size hint, >= 1).
    // numChannels: channel pointers in every PreProcess block (>= 1).
    // Answers 0 (out set), 2 for a rejected argument or 1 out of memory (out unchanged).
    static int CreateInstance(LumoIf*& out, float sampleRate, int fileSizeInFrames, int numChannels);
    // Deletes the instance (if any) and nulls the handle.
    static void DestroyInstance(LumoIf*& instance);

    // Accepted within 440 Hz +- 50 cents (427.474054 .. 452.892985), else 2.
    // FinishPreProcess replaces it with the estimate; a value set afterwards is
    // used by the next Process.
    virtual int SetTuningFrequency(float hz) = 0;
    // weight in 0..1, else 2; a key without root needs weight 0 (else 2).
    virtual int SetKey(LumoGlobals::Key key, float weight) = 0;
    // weight of the bass chroma against the treble chroma, 0..1 (default 0.35), else 2.
    virtual int SetBassWeight(float weight) = 0;
    // kMajorMinor, kExtended or kExtendedWithInversions; anything else (kCustom
    // included) answers 2.
    virtual int SetChordDictionaryType(ChordDictionaryType type) = 0;
    virtual ChordDictionaryType GetChordDictionaryType() const = 0;
    // Copies the dictionary (adding the no-chord if missing) and selects kCustom;
    // null answers 2.
    virtual int SetCustomChordDictionary(const LumoDictionaryIf* dictionary) = 0;
    // data: numChannels pointers of numFrames samples, numFrames <= 16384.
    // 3 after FinishPreProcess or a loaded chunk, 2 for a null pointer or a bad count.
    virtual int PreProcess(const float* const* data, int numFrames) = 0;
    virtual int FinishPreProcess() = 0;
    // beats may be null (frame-based decoding); otherwise chords change only on beats.
    virtual int Process(const CkaDENZResultIf* beats) = 0;
    // Appends the chords and, per chord, its alternatives to result (which must
    // come from LumoResultIf::CreateInstance). merge joins neighbours that share
    // root, third and fifth.
    virtual int GetResult(LumoResultIf* result, bool merge) const = 0;
    virtual int GetTuningFrequency(float& hz) const = 0;
    // Writes GetDataChunkSizeInBytes() bytes; nothing before FinishPreProcess.
    virtual void GetDataChunk(void* buffer) const = 0;
    virtual int GetDataChunkSizeInBytes() const = 0;
    // Replaces the analysis by a chunk written by GetDataChunk; 7 for a malformed
    // block (the engine is then unchanged), 0 and state "pre-processed" otherwise.
    virtual int SetDataChunk(const void* buffer, int sizeInBytes) = 0;

    virtual ~LumoIf() = default;
};
