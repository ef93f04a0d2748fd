#pragma once
#include "core/AnalysisSettings.h"
#include "core/ChordAnalysis.h"
#include "core/ChromaFrames.h"
#include "core/DecodeSettings.h"
#include "core/StoredBeats.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The engines' own types, known only by name here (see AnalysisCoreEngines.h).
class CkaDENZResultIf;
class LumoIf;
class LumoResultIf;
namespace LumoGlobals
{
class Chord;
class Key;
}

// One chord engine and one beat engine, driven exactly as the desktop program drives them:
// prepare(), process() for every block of the audio, finish(); then the chords and beats as
// plain values, and decode() again with other settings from the kept analysis without the
// audio. restore() builds a decodable analysis from a stored data chunk instead.
//
// No call throws or crashes on bad input: a call that fails answers false and leaves the
// reason in errorMessage(); problems that do not stop the analysis (no beat tracking at a
// low sample rate, say) go to warnings(). One instance is used by one thread at a time;
// separate instances are independent.
//
// Everything here is a plain value. The references it returns (result(), settings(),
// decodeSettings(), errorMessage(), warnings(), engineLog()) live as long as the core;
// what they refer to changes with the next call that sets it, so copy what must outlast
// that. The process() pointers are only read during the call.
class AnalysisCore
{
public:
    // Frames per block handed to the engines, whatever block size the caller uses: the
    // program's block size, so every caller gets the program's result.
    static constexpr int kEngineBlockSize = 512;
    // The sample rates the core is made for; the engines themselves decide the limits.
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;
    // True for rates from kMinSampleRate to kMaxSampleRate.
    static bool supportsSampleRate(double rate);
    // "sample rate 1000000 Hz is not supported (8000-768000 Hz)": every front end's words.
    static std::string unsupportedRateMessage(double rate);
    // The beat engine refuses lower rates; the chords are then decoded without beats.
    static constexpr double kMinBeatTrackingRate = 11025.0;

    AnalysisCore();
    ~AnalysisCore();
    AnalysisCore(const AnalysisCore&) = delete;
    AnalysisCore& operator=(const AnalysisCore&) = delete;

    // The variants as the settings name them (see AnalysisSettings).
    using BeatEngineVersion = ::BeatEngineVersion;

    // Every front end's one way in: beat tracking and the beat engine variant are read by
    // prepare() (and the variant by restore(), to name the stored beats' variant), the
    // decoding by finish(). Defaults: the program's own analysis.
    void configure(const AnalysisSettings& settings) { configured = settings; }
    const AnalysisSettings& settings() const { return configured; }

    // The beat tracker counts samples in 32 bits (13.5 hours at 44.1 kHz, 3.1 at 192 kHz);
    // audio that runs past this many frames is analysed without beats, with a warning.
    static constexpr long long kMaxBeatTrackingFrames = (1LL << 31) - (1LL << 20);
    // Lower only to test the limit without hours of audio.
    void setBeatTrackingFrameLimit(long long frames) { beatFrameLimit = frames; }
    // Read by prepare(): with beat tracking, the chord engine takes the blocks on a second
    // thread while the caller's runs the beat engine (default off, for callers that already run
    // one file per core). The same results and messages either way, the chord engine's refusals
    // reported by the next call that waits for it; on a single-core machine it stays off.
    void setConcurrentEngines(bool concurrent) { concurrentEngines = concurrent; }
    // True while the beat engine runs on its own thread.
    bool runsEnginesConcurrently() const;

    // Creates both engines for this rate and channel count, dropping any earlier analysis.
    // False when the chord engine cannot be made (the beat engine failing is a warning).
    bool prepare(double sampleRate, int numChannels);
    // numChannels planar channels of numFrames samples each, any number of frames; the
    // samples are only read. False before prepare() or for missing channel pointers.
    bool process(const float* const* channels, int numFrames);
    // Closes the stream, tracks the beats, decodes the chords. The engines stay for decode().
    bool finish();
    // Decodes the kept analysis again; on failure the previous result stays.
    bool decode(const DecodeSettings& settings);
    // Replaces the analysis by a stored data chunk (and the beats stored with it); then
    // decode() gives the chords. lengthInFrames gives the result's duration. The beat engine
    // variant set before names the stored beats' variant in the result.
    bool restore(double sampleRate, int numChannels, long long lengthInFrames, const void* chunk, size_t chunkSize,
                 const StoredBeats& beats);
    // Destroys both engines and the beats; the last result stays readable.
    void releaseEngines();

    // True after a successful finish() or decode().
    bool hasResult() const { return resultReady; }
    // The chords, beats and keys of the last finish() or decode(); replaced by the next
    // prepare(), restore(), finish() or decode().
    const ChordAnalysis& result() const { return analysis; }
    // The chord engine's analysis as bytes (empty before finish()); restore() reads them.
    std::vector<unsigned char> dataChunk() const;
    // The beats the chords were decoded on, for keeping beside the data chunk.
    StoredBeats storedBeats() const;
    // The treble and bass chroma the chords are decoded from, after finish() or restore()
    // until releaseEngines(). False (out emptied, reason in errorMessage()) otherwise.
    bool chroma(ChromaFrames& out);

    // Why the last failing call failed, one line ending in the engine's error code if any.
    const std::string& errorMessage() const { return error; }
    // Problems since prepare() or restore() that did not stop the analysis, "; " between them.
    const std::string& warnings() const { return warningText; }
    // Every engine failure over the life of this object, in the program's wording:
    // "LumoIf::Process() failed with error code 1. ". Block failures only while it is empty.
    const std::string& engineLog() const { return log; }
    // The sentence of errorMessage() or warnings() that explains one engineLog() entry
    // ("CkaDENZ_If::CreateInstance() failed with error code 1000001"); empty when none does.
    std::string explanationOf(const std::string& engineEntry) const;
    // The settings of the last successful finish() or decode().
    const DecodeSettings& decodeSettings() const { return lastSettings; }
    // The error code of the last failing chord engine call in decode() (0 when none).
    int lastDecodeErrorCode() const { return lastDecodeCode; }

    // "major.minor.patch.build"
    static std::string chordEngineVersion();
    // "major.minor.patch.build-variant[.revision]": each variant its own, as each gives other
    // beats; a revision when a variant's beats changed ("3.2.9.27026-v5.1").
    static std::string beatEngineVersion(BeatEngineVersion version);

private:
    friend struct AnalysisCoreEngines;
    struct Engines;

    double durationSeconds() const { return sampleRate > 0.0 ? (double) numFramesFed / sampleRate : 0.0; }
    // The beats handed to the chord engine; null when there are none.
    const CkaDENZResultIf* beatsForChords() const;
    void feedEngines(const float* const* channels, int numFrames);
    // Waits for the chord engine's thread, ending it when asked, and reports its first refused
    // block if it came up to block throughBlock (in the order one thread would have).
    void catchUpWithChordEngine(long long throughBlock, bool end);
    // Decodes the kept analysis into a new chord engine result, which decode() then takes.
    bool decodeInto(const DecodeSettings& settings);
    void fillResult(const DecodeSettings& settings);
    void fillKeys(ChordAnalysis& out, const std::vector<LumoGlobals::Chord>& decoded);
    // The key the chord decoding favours under these settings; the no-key when none.
    LumoGlobals::Key decodingKey(const DecodeSettings& settings);
    // Hands the estimated key stretches to the chord engine when decoding in context, none otherwise.
    void applyKeyContext(const DecodeSettings& settings);
    void appendLog(const char* function, int code);
    // "error code N" for a message; the message passed next to fail() or warn() explains
    // that engine call's log entry.
    std::string explain(const char* function, int code);
    void remember(const std::string& message);
    void fail(const std::string& message);
    void warn(const std::string& message);
    void destroyBeatResult();

    AnalysisSettings configured;
    bool concurrentEngines = false;
    long long beatFrameLimit = kMaxBeatTrackingFrames;
    DecodeSettings lastSettings;

    double sampleRate = 0.0;
    int numChannels = 0;
    long long numFramesFed = 0;

    std::unique_ptr<Engines> engines;
    long long numBlocksFed = 0;
    bool chordRefusalReported = false;

    // Holds the frames of an incomplete engine block between process() calls.
    std::vector<float> pending;
    int numPending = 0;
    std::vector<const float*> pendingPointers;
    std::vector<const float*> blockPointers;

    ChordAnalysis analysis;
    bool resultReady = false;
    std::string error;
    std::string warningText;
    std::string log;
    std::string pendingEntry;
    std::vector<std::pair<std::string, std::string>> explained; // log entry, message
    int lastDecodeCode = 0;
};
