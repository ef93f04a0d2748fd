/*
 * Drives a chord engine and an optional beat engine through one analysis, then turns their output
 * into a ChordAnalysis of chords, beats and keys. prepare creates the engines and sizes the block
 * buffers. process cuts incoming audio into fixed engine blocks. finish closes the stream, tracks
 * beats and decodes the chords. decode re-decodes the kept analysis with other settings, and
 * restore rebuilds the chord engine from a stored data chunk and stored beats instead of audio.
 * Errors and warnings are collected as text and engine codes in a log, and guarded turns any
 * exception into a failure. With a spare hardware thread, the chord engine's blocks run on a
 * worker while the caller feeds the beat engine.
 */
#include "core/AnalysisCore.h"
#include "core/AnalysisCoreEngines.h"

#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/CkaDENZ_If.h"
#include "chord_engine/CLumo.h"
#include "chord_engine/KeyEstimator.h"
#include "chord_engine/KeySpelling.h"
#include "chord_engine/LumoGlobals.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "core/AnalysisSettings.h"
#include "core/EngineBlockWorker.h"
#include "core/BeatGrid.h"
#include "dsp/tezHandle.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>
#include <thread>

// The engine objects behind the plain values, kept out of the public header.
struct AnalysisCore::Engines
{
    tezHandle<LumoIf> chordEngineInstance;
    tezHandle<CkaDENZ_If> beatEngine;
    tezHandle<LumoResultIf> chordResultInstance;
    // Beat result from the last finish or restore. beatsForChords passes it on only when it holds
    // at least one beat mark.
    tezHandle<CkaDENZResultIf> beatResult;
    // decodeInto()'s result until decode() takes it.
    tezHandle<LumoResultIf> decoded;
    // Declared after the engines: ends its thread before the chord engine goes.
    EngineBlockWorker blockWorker;
    // The cached key estimate; keyEstimated says whether it belongs to the current analysis, and
    // prepare and restore clear it.
    KeyEstimator::Estimate keyEstimate;
    bool keyEstimated = false;

    // The key estimated from the kept analysis, computed once per analysis.
    const KeyEstimator::Estimate& estimatedKey(double durationSeconds);
};

namespace
{
// The engines' analysis window, as the program creates them.
constexpr float kWindowSeconds = 30.0f;
// The chord engine's frames: a hop of 512 samples at its analysis rate.
constexpr double kChromaHopSeconds = 512.0 / (double) ChromagramExtraction::kAnalysisSampleRate;

// Decoding in context: a change into a chord of the local key's parallel key (modal
// mixture) and into any other chord, against one into the key's own chords.
constexpr float kBorrowedChangeWeight = 0.5f;
// Both weights go to SetKeyContext in applyKeyContext, along with the key stretches, and only
// matter when decoding in context.
constexpr float kOtherChangeWeight = 0.25f;
// Decoding in context: a sixth or seventh whose added note sounds less than this share of
// its triad's tones over the chord is named as the triad.
constexpr float kAddedNoteThreshold = 0.5f;
// Decoding in context: an inversion is named only where its bass note's bass chroma over
// the chord is at least this many times that of each other chord tone.
constexpr float kInversionBassRatio = 1.5f;
// Decoding in context: a share of each pitch's recent peak, falling by half in this time,
// taken off as late reverberation before the chroma is folded.
constexpr float kReverbTailShare = 0.6f;
// These go into ChromagramExtraction::Shaping only when decoding in context; otherwise a default
// Shaping is set.
constexpr float kReverbTailHalfLifeInS = 0.2f;

std::string engineCall(const char* function, int code)
{
    // Builds the log text for one engine call. For example, ("LumoIf::Process", 3) gives
    // "LumoIf::Process() failed with error code 3".
    return std::string(function) + "() failed with error code " + std::to_string(code);
}

std::string hertz(double rate)
{
    std::ostringstream text;
    // Whole rates print without a decimal point, so 44100.0 gives "44100 Hz"; fractional or
    // non-finite rates use the stream's default format. The 1e15 bound keeps the cast to long long
    // in range.
    if (std::isfinite(rate) && rate == std::floor(rate) && std::abs(rate) < 1e15)
        text << (long long) rate;
    else
        text << rate;
    return text.str() + " Hz";
}

// The chord engine's size hint: 30 seconds of frames, as the program passes it.
int framesHint(float rate)
{
    // A rate of 44100 gives 30 × 44100 = 1323000 frames. Rates that are not finite, not positive
    // or above 1e7 give 1, which also keeps the product within int.
    return std::isfinite(rate) && rate > 0.0f && rate <= 1.0e7f ? (int) (kWindowSeconds * rate) : 1;
}

// The beat engine's own variant for a setting.
CkaDENZ_If::ekaDENZVersion_t beatEngineVariant(BeatEngineVersion version)
{
    switch (version)
    {
        case BeatEngineVersion::v3: return CkaDENZ_If::kEngineV3;
        case BeatEngineVersion::v4: return CkaDENZ_If::kEngineV4;
        case BeatEngineVersion::v5: return CkaDENZ_If::kEngineV5;
    }
    // Reached only for a value outside the three named variants, which then gets the v3 engine.
    return CkaDENZ_If::kEngineV3;
}

int rateAsInt(double rate)
{
    // Rates that are not finite, not positive or too large for int become 0 instead of an
    // out-of-range cast.
    return std::isfinite(rate) && rate > 0.0 && rate < (double) INT_MAX ? (int) rate : 0;
}

std::string versionString(int major, int minor, int patch, int build)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "."
           + std::to_string(build);
}

// Runs body; any exception becomes a failure with a message instead of leaving the core.
template <typename Body>
bool guarded(Body&& body, std::string& error)
{
    try
    {
        // A false from the body passes through unchanged. An exception sets error and also returns
        // false, so callers have a single failure path.
        return body();
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
    }
    catch (const std::exception& e)
    {
        error = std::string("internal error: ") + e.what();
    }
    catch (...)
    {
        error = "internal error";
    }
    return false;
}

// The result factory answers true on success, unlike the engines' codes.
tezHandle<LumoResultIf> newChordResult()
{
    LumoResultIf* result = nullptr;
    // On failure an empty handle is returned, which callers test against nullptr.
    if (! LumoResultIf::CreateInstance(result))
        return {};
    return tezHandle<LumoResultIf>(result);
}
}

AnalysisCore::AnalysisCore() : engines(std::make_unique<Engines>()) {}

AnalysisCore::~AnalysisCore()
{
    // releaseEngines stops the worker thread before the engines it calls are destroyed; the chord
    // result is dropped last.
    releaseEngines();
    engines->chordResultInstance.reset();
}

std::string AnalysisCore::chordEngineVersion()
{
    return versionString(LumoIf::GetVersion(LumoIf::kMajor), LumoIf::GetVersion(LumoIf::kMinor),
                         LumoIf::GetVersion(LumoIf::kPatch), LumoIf::GetVersion(LumoIf::kBuild));
}

std::string AnalysisCore::beatEngineVersion(BeatEngineVersion version)
{
    // A variant whose beats changed gets a revision, so that stored results name what made
    // them and a cache made by the earlier revision is not taken for this one.
    const char* revision = version == BeatEngineVersion::v5 ? ".1" : "";
    // The engine's four version numbers are joined by dots, followed by a dash, the variant's name
    // and, for v5 only, the ".1" revision.
    return versionString(CkaDENZ_If::GetVersion(CkaDENZ_If::kMajor), CkaDENZ_If::GetVersion(CkaDENZ_If::kMinor),
                         CkaDENZ_If::GetVersion(CkaDENZ_If::kPatch), CkaDENZ_If::GetVersion(CkaDENZ_If::kBuild))
           + "-" + AnalysisSettings::beatEngineName(version) + revision;
}

bool AnalysisCore::runsEnginesConcurrently() const
{
    // True only between a prepare that started the worker and the next stop.
    return engines->blockWorker.isRunning();
}

bool AnalysisCore::supportsSampleRate(double rate)
{
    // Both limits are inclusive.
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

std::string AnalysisCore::unsupportedRateMessage(double rate)
{
    return "sample rate " + hertz(rate) + " is not supported (" + std::to_string((int) kMinSampleRate) + "-"
           + std::to_string((int) kMaxSampleRate) + " Hz)";
}

bool AnalysisCore::prepare(double newSampleRate, int newNumChannels)
{
    // Every per-analysis field is reset before new engines are made, so a failed prepare leaves no
    // result or counter from an earlier analysis.
    error.clear();
    warningText.clear();
    explained.clear();
    resultReady = false;
    engines->keyEstimated = false;
    analysis = ChordAnalysis();
    numFramesFed = 0;
    numBlocksFed = 0;
    chordRefusalReported = false;
    numPending = 0;
    lastDecodeCode = 0;
    releaseEngines();
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    // The chord engine would take rates down to 1000 Hz, where no chord's partials are left.
    if (! supportsSampleRate(sampleRate))
    {
        fail(unsupportedRateMessage(sampleRate));
        return false;
    }

    const bool prepared = guarded(
        [&] {
            const float rate = (float) sampleRate;
            // A non-zero status by itself is only logged; prepare fails below only when no chord
            // engine instance exists.
            const int chordStatus = tezCreateInto(engines->chordEngineInstance, &LumoIf::CreateInstance, rate,
                                                  framesHint(rate), numChannels);
            if (engines->chordEngineInstance != nullptr)
                engines->chordEngineInstance->SetChordDictionaryType(LumoIf::kExtended);
            if (chordStatus != 0)
                appendLog("LumoIf::CreateInstance", chordStatus);

            // With beats off there is no beat engine, and the chords are later decoded frame by
            // frame.
            if (configured.beats)
            {
                const int beatStatus =
                    tezCreateInto(engines->beatEngine, &CkaDENZ_If::CreateInstance, rateAsInt(sampleRate), numChannels,
                                  beatEngineVariant(configured.beatEngine), kWindowSeconds);
                if (engines->beatEngine != nullptr)
                    engines->beatEngine->SetBeatMusicOpt(true);
                if (beatStatus != 0)
                {
                    appendLog("CkaDENZ_If::CreateInstance", beatStatus);
                    // A beat warning is only given when a chord engine exists; without one,
                    // prepare fails below with the chord engine's message.
                    if (engines->chordEngineInstance != nullptr)
                    {
                        const auto code = " (" + explain("CkaDENZ_If::CreateInstance", beatStatus) + ")";
                        if (sampleRate < kMinBeatTrackingRate)
                            warn("sample rate " + hertz(sampleRate) + " is below the beat tracker's minimum of "
                                 + hertz(kMinBeatTrackingRate) + ": chords without beats" + code);
                        else
                            warn("the beat tracker could not be started: chords without beats" + code);
                    }
                }
            }

            if (engines->chordEngineInstance == nullptr)
            {
                const auto code = " (" + explain("LumoIf::CreateInstance", chordStatus) + ")";
                // The cause is chosen in this order: no channels, then the engine's memory error,
                // else a general failure.
                if (numChannels < 1)
                    fail("no audio channels" + code);
                else if (chordStatus == LumoIf::kMemError)
                    fail("out of memory" + code);
                else
                    fail("the chord engine could not be started" + code);
                releaseEngines();
                return false;
            }

            // Holds one planar, zero-filled block of kEngineBlockSize frames per channel.
            // pendingPointers points at each channel's slice, so a partial block can be fed as
            // channel pointers.
            pending.assign((size_t) numChannels * kEngineBlockSize, 0.0f);
            pendingPointers.resize((size_t) numChannels);
            blockPointers.assign((size_t) numChannels, nullptr);
            for (int ch = 0; ch < numChannels; ++ch)
                pendingPointers[(size_t) ch] = pending.data() + (size_t) ch * kEngineBlockSize;
            // Without a thread to spare the engines simply take turns.
            // The chord engine is the slower: it goes to the second thread, and the caller
            // decodes the file and runs the beat engine meanwhile.
            if (concurrentEngines && engines->beatEngine != nullptr && std::thread::hardware_concurrency() > 1)
            {
                // The worker is started only when there is a beat engine to run alongside it and
                // more than one hardware thread. The raw engine pointer in the lambda stays usable
                // because releaseEngines stops the worker before it resets the engine.
                LumoIf* chords = engines->chordEngineInstance.get();
                engines->blockWorker.start(
                    [chords](const float* const* blockChannels, int blockFrames) {
                        return chords->PreProcess(blockChannels, blockFrames);
                    },
                    numChannels, kEngineBlockSize);
            }
            return true;
        },
        error);
    // Engines without their block buffers must not see a block.
    if (! prepared)
        releaseEngines();
    // False when creation failed or an exception was caught; in both cases the engines are already
    // released.
    return prepared;
}

bool AnalysisCore::process(const float* const* channels, int numFrames)
{
    // No chord engine means prepare or restore failed or was never called, or a failed decode in
    // finish released the engines.
    if (engines->chordEngineInstance == nullptr)
    {
        fail("no analysis running: prepare() first");
        return false;
    }
    if (numFrames < 0)
    {
        fail("a negative number of frames");
        return false;
    }
    // Zero frames succeed at once, without the channel-pointer check.
    if (numFrames == 0)
        return true;
    // Each of the numChannels pointers must be non-null.
    if (channels == nullptr
        || std::any_of(channels, channels + numChannels, [](const float* c) { return c == nullptr; }))
    {
        fail("missing channel data: " + std::to_string(numChannels) + " channels expected");
        return false;
    }
    // Frames are counted on arrival, including those that only reach pending; feedEngines relies
    // on this for the beat frame limit.
    numFramesFed += numFrames;

    // The engines always get the program's block size; the rest waits for the next call.
    int offset = 0;
    if (numPending > 0)
    {
        // The partial block is topped up first. For example, with 100 frames pending and a block
        // size of 512, up to 412 new frames are copied.
        const int take = std::min(kEngineBlockSize - numPending, numFrames);
        for (int ch = 0; ch < numChannels; ++ch)
            std::memcpy(&pending[(size_t) ch * kEngineBlockSize + (size_t) numPending], channels[ch],
                        (size_t) take * sizeof(float));
        numPending += take;
        offset = take;
        // If this call is too short to complete the block, it stays pending; offset then equals
        // numFrames and nothing below runs.
        if (numPending == kEngineBlockSize)
        {
            feedEngines(pendingPointers.data(), kEngineBlockSize);
            numPending = 0;
        }
    }
    // Whole blocks are fed straight from the caller's buffers through blockPointers, without a
    // copy.
    for (; numFrames - offset >= kEngineBlockSize; offset += kEngineBlockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            blockPointers[(size_t) ch] = channels[ch] + offset;
        feedEngines(blockPointers.data(), kEngineBlockSize);
    }
    // The tail, shorter than a block, starts a new pending block at its front. numPending is 0
    // here, either because nothing was pending or because the topped-up block was just fed.
    if (offset < numFrames)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::memcpy(&pending[(size_t) ch * kEngineBlockSize], channels[ch] + offset,
                        (size_t) (numFrames - offset) * sizeof(float));
        numPending = numFrames - offset;
    }
    return true;
}

void AnalysisCore::feedEngines(const float* const* channels, int numFrames)
{
    // Blocks are numbered from 0 in feeding order; the worker's first error block is compared
    // against these numbers.
    const long long block = numBlocksFed++;
    // The chord engine's thread gets the block first, so both engines work on it at once.
    if (engines->blockWorker.isRunning())
        engines->blockWorker.push(channels, numFrames);
    else
    {
        // Without the worker the chord engine runs inline. Only the first error of the whole
        // analysis is logged, since log.empty() gates it.
        const int e = engines->chordEngineInstance->PreProcess(channels, numFrames);
        if (e != 0 && log.empty())
        {
            appendLog("LumoIf::PreProcess", e);
            warn("the chord engine refused audio (" + explain("LumoIf::PreProcess", e) + ")");
        }
    }
    // numFramesFed already counts this block's frames, and any still pending.
    if (engines->beatEngine != nullptr && numFramesFed > beatFrameLimit)
    {
        // Past beatFrameLimit the beat engine is dropped for the rest of the analysis. Catching up
        // first lets an earlier chord refusal be reported ahead of this warning.
        catchUpWithChordEngine(block, false);
        engines->beatEngine.reset();
        warn("the audio is longer than the beat tracker can count at " + hertz(sampleRate) + " ("
             + std::to_string(beatFrameLimit) + " frames): chords without beats");
    }
    if (engines->beatEngine != nullptr)
    {
        const int e = engines->beatEngine->PreAnalysis(channels, numFrames);
        if (e != 0 && log.empty())
        {
            // The chord engine's refusals up to this block come first, as one thread has them.
            catchUpWithChordEngine(block, false);
            // The catch-up may have logged a chord refusal, which then stays the only log entry.
            if (log.empty())
            {
                appendLog("CkaDENZ_If::PreAnalysis", e);
                warn("the beat tracker refused audio (" + explain("CkaDENZ_If::PreAnalysis", e) + ")");
            }
        }
    }
}

void AnalysisCore::catchUpWithChordEngine(long long throughBlock, bool end)
{
    // Without the worker, the chord engine's refusals were already reported inline in feedEngines.
    if (! engines->blockWorker.isRunning())
        return;
    // At the end the worker is stopped. Otherwise the call only waits until the worker is idle,
    // and it keeps running for later blocks.
    if (end)
        engines->blockWorker.stop();
    else
        engines->blockWorker.waitUntilIdle();
    const int e = engines->blockWorker.firstErrorCode();
    // The refusal is reported once, and only if it happened at or before throughBlock. For
    // example, a refusal in block 7 is held back while catching up through block 5.
    if (e == 0 || chordRefusalReported || engines->blockWorker.firstErrorBlock() > throughBlock)
        return;
    chordRefusalReported = true;
    if (log.empty())
    {
        appendLog("LumoIf::PreProcess", e);
        warn("the chord engine refused audio (" + explain("LumoIf::PreProcess", e) + ")");
    }
}

bool AnalysisCore::finish()
{
    if (engines->chordEngineInstance == nullptr)
    {
        fail("no analysis to finish: prepare() first");
        return false;
    }
    return guarded(
        [&] {
            // The last partial block is fed short, with numPending frames, rather than padded to a
            // full block.
            if (numPending > 0)
            {
                feedEngines(pendingPointers.data(), numPending);
                numPending = 0;
            }
            // numBlocksFed covers every block fed. The worker is stopped, so FinishPreProcess runs
            // with no block still in flight on the other thread.
            catchUpWithChordEngine(numBlocksFed, true);

            // A failure to close the stream is only a warning; decoding is still attempted.
            int e = engines->chordEngineInstance->FinishPreProcess();
            if (e != 0)
            {
                appendLog("LumoIf::FinishPreProcess", e);
                warn("the chord engine could not close the stream (" + explain("LumoIf::FinishPreProcess", e) + ")");
            }

            resultReady = false;
            // Each finish gets a fresh result object. If creation fails it stays null, and
            // GetResult is skipped below.
            engines->chordResultInstance = newChordResult();

            // -1 stands for no beat tracking, so GetResult is called only after a Process that
            // returned 0.
            int beatStatus = -1;
            if (engines->beatEngine != nullptr)
            {
                e = engines->beatEngine->FinishPreAnalysis(true);
                if (e != 0)
                {
                    appendLog("CkaDENZ_If::FinishPreAnalysis", e);
                    warn("beat tracking failed (" + explain("CkaDENZ_If::FinishPreAnalysis", e) + ")");
                }
                destroyBeatResult();
                tezCreateInto(engines->beatResult, &CkaDENZResultIf::CreateInstance);
                beatStatus = engines->beatEngine->Process(0.0f, 0, false, false);
            }

            engines->chordEngineInstance->SetBassWeight(configured.decode.bassWeight);
            // Only what differs from the program's decoding is set, so the program's own
            // calls stay exactly as they were.
            if (! configured.decode.extendedDictionary)
                engines->chordEngineInstance->SetChordDictionaryType(LumoIf::kMajorMinor);
            else if (configured.decode.withInversions)
                engines->chordEngineInstance->SetChordDictionaryType(LumoIf::kExtendedWithInversions);
            if (configured.decode.inContext())
                applyKeyContext(configured.decode);
            if (configured.decode.hasKey() || configured.decode.autoKey)
                engines->chordEngineInstance->SetKey(decodingKey(configured.decode), configured.decode.keyWeight);

            // A failed beat tracker leaves no message: the chords are then decoded frame by frame.
            if (beatStatus == 0 && engines->beatResult != nullptr)
                engines->beatEngine->GetResult(engines->beatResult.get(), CkaDENZ_If::kTempoModeVariable);
            // A null beats pointer makes the chord engine decode frame by frame.
            const int p = engines->chordEngineInstance->Process(beatsForChords());
            // A failed decode releases the engines, so later process, finish and decode calls fail
            // with their "first" messages.
            if (p != 0)
            {
                appendLog("LumoIf::Process", p);
                fail("the chord engine could not decode (" + explain("LumoIf::Process", p) + ")");
                releaseEngines();
                return false;
            }
            if (engines->chordResultInstance != nullptr)
                engines->chordEngineInstance->GetResult(engines->chordResultInstance.get(), configured.decode.merge);
            // lastSettings records which settings produced the kept result.
            lastSettings = configured.decode;
            fillResult(configured.decode);
            return true;
        },
        error);
}

bool AnalysisCore::decode(const DecodeSettings& settings)
{
    // Reset so that a caller sees a code only from this call.
    lastDecodeCode = 0;
    if (engines->chordEngineInstance == nullptr)
    {
        fail("no analysis to decode: analyse or restore first");
        return false;
    }
    return guarded(
        [&] {
            // decodeInto fills engines->decoded, and the kept result is replaced only on full
            // success. A failed decode therefore leaves the previous result and lastSettings in
            // place.
            if (! decodeInto(settings))
                return false;
            engines->chordResultInstance = std::move(engines->decoded);
            lastSettings = settings;
            fillResult(settings);
            return true;
        },
        error);
}

bool AnalysisCore::decodeInto(const DecodeSettings& settings)
{
    if (settings.keyRootPitchClass > 11)
    {
        fail("key root " + std::to_string(settings.keyRootPitchClass) + " is not a pitch class 0..11");
        return false;
    }
    auto& engine = *engines->chordEngineInstance;
    // Unlike in finish, the dictionary is always set, so an earlier decoding's dictionary does not
    // carry over.
    engine.SetChordDictionaryType(! settings.extendedDictionary ? LumoIf::kMajorMinor
                                  : settings.withInversions     ? LumoIf::kExtendedWithInversions
                                                                : LumoIf::kExtended);
    // The settings are checked through the engine's own return codes: a non-zero answer is
    // reported as out of range.
    if (engine.SetBassWeight(settings.bassWeight) != 0)
    {
        fail("bass weight " + std::to_string(settings.bassWeight) + " is outside 0..1");
        return false;
    }
    // Always set, so a key of an earlier decoding does not linger.
    const auto key = decodingKey(settings);
    // A key without a root pitch gets weight 0, so the empty key favours nothing.
    const bool favoursKey = key.GetRootPitch() != LumoGlobals::kPitchClassNone;
    if (engine.SetKey(key, favoursKey ? settings.keyWeight : 0.0f) != 0)
    {
        fail("key weight " + std::to_string(settings.keyWeight) + " is outside 0..1");
        return false;
    }

    applyKeyContext(settings);
    const int e = engine.Process(beatsForChords());
    if (e != 0)
    {
        lastDecodeCode = e;
        appendLog("LumoIf::Process", e);
        fail("the chord engine could not decode (" + explain("LumoIf::Process", e) + ")");
        return false;
    }
    auto& decoded = engines->decoded;
    decoded = newChordResult();
    if (decoded == nullptr)
    {
        // The memory error code is recorded, so a caller can tell a lack of memory from an engine
        // refusal.
        lastDecodeCode = LumoIf::kMemError;
        fail("out of memory");
        return false;
    }
    const int r = engine.GetResult(decoded.get(), settings.merge);
    if (r != 0)
    {
        // The partly filled result is dropped so it cannot be moved over the kept one.
        decoded.reset();
        lastDecodeCode = r;
        fail("the chord engine gave no result (" + explain("LumoIf::GetResult", r) + ")");
        return false;
    }
    return true;
}

LumoGlobals::Key AnalysisCore::decodingKey(const DecodeSettings& settings)
{
    // autoKey takes precedence over a key given in the settings.
    if (settings.autoKey)
    {
        // Silence has no key: then nothing is favoured.
        const auto& global = engines->estimatedKey(durationSeconds()).global;
        // A negative tonic means the estimator found no key.
        if (global.tonic < 0)
            return LumoGlobals::Key();
        return LumoGlobals::Key(static_cast<LumoGlobals::PitchClass>(global.tonic),
                                global.minor ? LumoGlobals::kKeyTypeMinor : LumoGlobals::kKeyTypeMajor);
    }
    if (! settings.hasKey())
        return LumoGlobals::Key();
    return LumoGlobals::Key(static_cast<LumoGlobals::PitchClass>(settings.keyRootPitchClass),
                            settings.keyIsMinor ? LumoGlobals::kKeyTypeMinor : LumoGlobals::kKeyTypeMajor);
}

void AnalysisCore::applyKeyContext(const DecodeSettings& settings)
{
    // Key context, the added-note and inversion checks and chroma shaping exist only on CLumo; any
    // other engine is left unchanged.
    auto* engine = dynamic_cast<CLumo*>(engines->chordEngineInstance.get());
    if (engine == nullptr)
        return;
    // Each stretch starts at its segment's start and carries the tonic plus 12 for minor; for
    // example, tonic 9 minor gives 21. Segments without a key are skipped.
    std::vector<Chromagram2ChordSequenceMapper::KeyStretch> stretches;
    if (settings.inContext())
        for (const auto& segment : engines->estimatedKey(durationSeconds()).segments)
            if (segment.key.tonic >= 0)
                stretches.push_back({ segment.startSeconds, segment.key.tonic + (segment.key.minor ? 12 : 0) });
    // These calls run on every decoding, with an empty list and 0 when out of context, so an
    // earlier context decoding's values are replaced.
    engine->SetKeyContext(stretches, kBorrowedChangeWeight, kOtherChangeWeight);
    engine->SetAddedNoteCheck(settings.inContext() ? kAddedNoteThreshold : 0.0f);
    engine->SetInversionCheck(settings.inContext() ? kInversionBassRatio : 0.0f);
    ChromagramExtraction::Shaping shaping;
    if (settings.inContext())
    {
        shaping.tailSuppression = kReverbTailShare;
        shaping.tailHalfLifeInS = kReverbTailHalfLifeInS;
    }
    engine->SetChromaShaping(shaping);
}

const KeyEstimator::Estimate& AnalysisCore::Engines::estimatedKey(double durationSeconds)
{
    if (keyEstimated)
        return keyEstimate;
    keyEstimate = KeyEstimator::Estimate();
    // Only CLumo supplies chroma. With another engine, or when GetChroma fails, the estimate stays
    // at its default and is still marked as done.
    if (const auto* engine = dynamic_cast<const CLumo*>(chordEngineInstance.get()))
    {
        std::vector<float> times, values;
        if (engine->GetChroma(times, values) == 0)
            keyEstimate = KeyEstimator::estimate(times, values, durationSeconds);
    }
    // The key belongs to the analysis, not to a decoding: estimated once per analysis.
    keyEstimated = true;
    return keyEstimate;
}

bool AnalysisCore::restore(double newSampleRate, int newNumChannels, long long lengthInFrames, const void* chunk,
                           size_t chunkSize, const StoredBeats& beats)
{
    error.clear();
    warningText.clear();
    explained.clear();
    resultReady = false;
    engines->keyEstimated = false;
    analysis = ChordAnalysis();
    numPending = 0;
    lastDecodeCode = 0;
    releaseEngines();
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    // A negative stored length becomes 0.
    numFramesFed = std::max(0LL, lengthInFrames);
    // The beats flag comes from the stored data, so later results report whether beats were
    // analysed.
    configured.beats = beats.analysed;

    return guarded(
        [&] {
            // The frames hint is computed as in framesHint, but in double.
            const int e = tezCreateInto(
                engines->chordEngineInstance, &LumoIf::CreateInstance, (float) sampleRate,
                std::isfinite(sampleRate) && sampleRate > 0.0 && sampleRate <= 1.0e7 ? (int) (30.0 * sampleRate) : 1,
                numChannels);
            if (e != 0 || engines->chordEngineInstance == nullptr)
            {
                fail("the stored analysis names sample rate " + hertz(sampleRate) + " and "
                     + std::to_string(numChannels) + " channels, which the chord engine refuses ("
                     + explain("LumoIf::CreateInstance", e) + ")");
                releaseEngines();
                return false;
            }
            // A null or empty chunk, or one larger than INT_MAX, is refused with kInvalidDataChunk
            // without calling the engine.
            const int s = chunk != nullptr && chunkSize > 0 && chunkSize <= (size_t) INT_MAX
                              ? engines->chordEngineInstance->SetDataChunk(chunk, (int) chunkSize)
                              : (int) LumoIf::kInvalidDataChunk;
            if (s != 0)
            {
                appendLog("LumoIf::SetDataChunk", s);
                fail("not an analysis of this chord engine (" + explain("LumoIf::SetDataChunk", s) + ")");
                releaseEngines();
                return false;
            }

            // Beats that were analysed but stored without marks leave no beat result; the chords
            // then decode frame by frame.
            if (beats.analysed && ! beats.marks.empty())
            {
                tezCreateInto(engines->beatResult, &CkaDENZResultIf::CreateInstance);
                // SetNumBeats must succeed before any beat is set. Each mark holds time, tempo and
                // confidence, in the order storedBeats writes them.
                if (engines->beatResult != nullptr && engines->beatResult->SetNumBeats((int) beats.marks.size()))
                {
                    engines->beatResult->SetOverallTempo(beats.tempoBpm);
                    engines->beatResult->SetTimeSignatureIdx(beats.timeSignatureIdx);
                    engines->beatResult->SetFirstDownbeatIdx(beats.firstDownbeatIdx);
                    engines->beatResult->SetBeatPhase(beats.beatPhase);
                    for (size_t i = 0; i < beats.marks.size(); ++i)
                        engines->beatResult->SetBeat((int) i, beats.marks[i][0], beats.marks[i][1], beats.marks[i][2]);
                }
                else
                {
                    destroyBeatResult();
                    warn("the stored beats could not be read: chords without beats");
                }
            }
            // restore builds no ChordAnalysis and leaves resultReady false; a decode must follow
            // to produce one.
            return true;
        },
        error);
}

void AnalysisCore::releaseEngines()
{
    // The worker is stopped first because its thread calls the chord engine.
    engines->blockWorker.stop();
    engines->chordEngineInstance.reset();
    engines->beatEngine.reset();
    destroyBeatResult();
}

void AnalysisCore::destroyBeatResult()
{
    engines->beatResult.reset();
}

const CkaDENZResultIf* AnalysisCore::beatsForChords() const
{
    // A result without beats would leave the chord engine a grid with no change points,
    // so only the first chord would survive: decode frame by frame instead.
    if (engines->beatResult == nullptr || engines->beatResult->GetNumBeatMarks() < 1)
        return nullptr;
    return engines->beatResult.get();
}

std::vector<unsigned char> AnalysisCore::dataChunk() const
{
    std::vector<unsigned char> chunk;
    if (engines->chordEngineInstance == nullptr)
        return chunk;
    // The compact form: the salience's zeros (most of it) as bits.
    if (const auto* frame = dynamic_cast<const CLumo*>(engines->chordEngineInstance.get()))
    {
        frame->GetCompactDataChunk(chunk);
        return chunk;
    }
    // Any other engine gives the plain chunk: its size first, then a copy. A size of 0 or less
    // gives an empty chunk.
    const int size = engines->chordEngineInstance->GetDataChunkSizeInBytes();
    if (size > 0)
    {
        chunk.resize((size_t) size);
        engines->chordEngineInstance->GetDataChunk(chunk.data());
    }
    return chunk;
}

StoredBeats AnalysisCore::storedBeats() const
{
    StoredBeats stored;
    stored.analysed = configured.beats;
    // Only beats usable for chords are stored, so a result with no marks is stored like none;
    // analysed is set either way.
    if (const auto* beats = beatsForChords())
    {
        stored.tempoBpm = beats->GetOverallTempo();
        stored.timeSignatureIdx = beats->GetTimeSignatureIdx();
        stored.firstDownbeatIdx = beats->GetFirstDownBeatIdx();
        stored.beatPhase = beats->GetBeatPhase();
        for (int i = 0; i < beats->GetNumBeatMarks(); ++i)
            stored.marks.push_back({ beats->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec),
                                     beats->GetBeatParam(i, CkaDENZResultIf::kBeatTempoBpm),
                                     beats->GetBeatParam(i, CkaDENZResultIf::kBeatConfidence) });
    }
    return stored;
}

bool AnalysisCore::chroma(ChromaFrames& out)
{
    out = ChromaFrames();
    const auto* engine = dynamic_cast<const CLumo*>(engines->chordEngineInstance.get());
    if (engine == nullptr)
    {
        fail("no analysis to read the chroma of: analyse or restore first");
        return false;
    }
    return guarded(
        [&] {
            std::vector<float> times, values;
            const int e = engine->GetChroma(times, values);
            if (e != 0)
            {
                fail(e == LumoIf::kMemError
                         ? "out of memory"
                         : "no chroma before the audio is finished (" + explain("CLumo::GetChroma", e) + ")");
                return false;
            }
            constexpr size_t kValuesPerFrame = 24;
            // Each frame holds 24 values, 12 treble chroma followed by 12 bass. The frame count is
            // capped by the shorter of the two lists; for example, 10 times and 230 values give 9
            // frames.
            const size_t numFrames = std::min(times.size(), values.size() / kValuesPerFrame);
            out.seconds.resize(numFrames);
            out.treble.resize(numFrames);
            out.bass.resize(numFrames);
            for (size_t i = 0; i < numFrames; ++i)
            {
                out.seconds[i] = times[i];
                std::copy_n(values.begin() + (std::ptrdiff_t)(i * kValuesPerFrame), 12, out.treble[i].begin());
                std::copy_n(values.begin() + (std::ptrdiff_t)(i * kValuesPerFrame + 12), 12, out.bass[i].begin());
            }
            out.hopSeconds = kChromaHopSeconds;
            return true;
        },
        error);
}

void AnalysisCore::fillResult(const DecodeSettings& settings)
{
    ChordAnalysis out;
    out.sampleRate = sampleRate;
    out.numChannels = numChannels;
    out.lengthInFrames = numFramesFed;
    // A sample rate of 0 or less gives a duration of 0 instead of a division by it.
    out.durationSeconds = sampleRate > 0.0 ? (double) numFramesFed / sampleRate : 0.0;
    out.chordEngineVersion = chordEngineVersion();
    out.beatEngineVersion = beatEngineVersion(configured.beatEngine);
    out.beatTracking = configured.beats;
    AnalysisSettings made;
    made.beats = configured.beats;
    made.beatEngine = configured.beatEngine;
    made.decode = settings;
    out.settings = made.print();
    engines->chordEngineInstance->GetTuningFrequency(out.tuningFrequencyHz);

    std::vector<LumoGlobals::Chord> decoded;
    if (engines->chordResultInstance != nullptr)
    {
        // A negative maxAlternatives counts as 0, which keeps no alternatives.
        const size_t maxAlternatives = (size_t) std::max(0, settings.maxAlternatives);
        const int numEntries = engines->chordResultInstance->GetNumEntries();
        for (int i = 0; i < numEntries; ++i)
        {
            const auto entry = engines->chordResultInstance->GetEntry(i);
            const auto chord = entry.GetChord();
            ChordAnalysis::Chord segment;
            segment.startSeconds = entry.GetStartTimeInS();
            segment.label = chord.GetName();
            // decoded keeps the chords in the same order as out.chords, so fillKeys can pair them
            // by index for the numerals.
            decoded.push_back(chord);
            segment.rootPitchClass = (int) chord.GetRootPitch();
            segment.probability = entry.GetProbability();
            for (const auto& alternative : engines->chordResultInstance->GetAlternativeChords(i))
            {
                if (segment.alternatives.size() >= maxAlternatives)
                    break;
                segment.alternatives.push_back({ alternative.GetChord().GetName(), alternative.GetProbability() });
            }
            out.chords.push_back(std::move(segment));
        }
    }
    // A chord ends where the next begins; the last one with the audio.
    for (size_t i = 0; i < out.chords.size(); ++i)
    {
        auto& segment = out.chords[i];
        const double next = i + 1 < out.chords.size() ? out.chords[i + 1].startSeconds : out.durationSeconds;
        // A chord at 2.0 s followed by one at 3.5 s ends at 3.5. std::max keeps the end from
        // falling before the start, for example when the last chord starts after durationSeconds.
        segment.endSeconds = std::max(segment.startSeconds, next);
    }
    if (const auto* beats = beatsForChords())
        BeatGrid::fill(*beats, out);
    fillKeys(out, decoded);

    analysis = std::move(out);
    resultReady = true;
}

void AnalysisCore::fillKeys(ChordAnalysis& out, const std::vector<LumoGlobals::Chord>& decoded)
{
    // Uses the same cached estimate that the key-aware decoding used.
    const auto& estimate = engines->estimatedKey(durationSeconds());
    const auto keyOf = [](const KeyEstimator::Key& key, double start, double end) {
        ChordAnalysis::Key k;
        k.startSeconds = start;
        k.endSeconds = end;
        k.tonicPitchClass = key.tonic;
        k.minor = key.minor;
        k.confidence = key.confidence;
        k.name = KeySpelling::keyName(key.tonic, key.minor);
        k.label = KeySpelling::keyLabel(key.tonic, key.minor);
        return k;
    };
    out.key = keyOf(estimate.global, 0.0, out.durationSeconds);
    for (const auto& segment : estimate.segments)
        out.keys.push_back(keyOf(segment.key, segment.startSeconds, segment.endSeconds));

    // Each chord is read in the key of the stretch that holds its middle.
    for (size_t i = 0; i < out.chords.size(); ++i)
    {
        auto& chord = out.chords[i];
        const double middle = 0.5 * (chord.startSeconds + chord.endSeconds);
        // Each chord starts with the global key, and every stretch that starts at or before its
        // middle replaces it. For example, a chord from 10 to 12 s with stretches at 0 and 8 s
        // takes the 8 s stretch.
        const ChordAnalysis::Key* local = &out.key;
        for (const auto& k : out.keys)
            if (middle >= k.startSeconds)
                local = &k;
        chord.name = KeySpelling::spellLabel(chord.label, local->tonicPitchClass, local->minor);
        chord.numeral =
            i < decoded.size() ? KeySpelling::numeral(decoded[i], local->tonicPitchClass, local->minor) : "";
    }
}

void AnalysisCore::appendLog(const char* function, int code)
{
    // Entries accumulate, each followed by ". ".
    log += engineCall(function, code) + ". ";
}

std::string AnalysisCore::explain(const char* function, int code)
{
    // The call is kept as pendingEntry. The next fail or warn pairs it with its message in
    // explained, where explanationOf finds it by the engine entry.
    pendingEntry = engineCall(function, code);
    return "error code " + std::to_string(code);
}

std::string AnalysisCore::explanationOf(const std::string& engineEntry) const
{
    for (const auto& e : explained)
        if (e.first == engineEntry)
            return e.second;
    return {};
}

void AnalysisCore::remember(const std::string& message)
{
    if (! pendingEntry.empty())
        explained.emplace_back(std::move(pendingEntry), message);
    pendingEntry.clear();
}

void AnalysisCore::fail(const std::string& message)
{
    // fail replaces the error text but leaves the warnings as they are.
    remember(message);
    error = message;
}

void AnalysisCore::warn(const std::string& message)
{
    remember(message);
    // Warnings are joined with "; " in the order they were given.
    if (! warningText.empty())
        warningText += "; ";
    warningText += message;
}

LumoIf* AnalysisCoreEngines::chordEngine(AnalysisCore& core)
{
    // The pointer stays owned by the core and becomes null when releaseEngines resets the engine.
    return core.engines->chordEngineInstance.get();
}

const CkaDENZResultIf* AnalysisCoreEngines::beatsForChords(const AnalysisCore& core)
{
    return core.beatsForChords();
}

LumoResultIf* AnalysisCoreEngines::chordResult(AnalysisCore& core)
{
    return core.engines->chordResultInstance.get();
}

const LumoResultIf* AnalysisCoreEngines::chordResult(const AnalysisCore& core)
{
    return core.engines->chordResultInstance.get();
}
