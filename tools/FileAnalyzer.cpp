/*
 * Turns one audio file into an AnalysisResult of chord segments, tuning and, optionally, beats. It
 * does this either by pulling the audio through a LumoAudioChain or by restoring the chord
 * engine's stored data from the analysis cache. analyse validates the path, tries the cache first
 * when one is configured, and otherwise falls back to analyseAudio. Both paths decode chords with
 * the command-line options and fill chords before beats, because the beat phase is voted from
 * chord starts. Engine objects are held by unique_ptrs whose deleters call the engines' own
 * DestroyInstance, and the audio chain is created and released through runOnMessageThread.
 */
#include "tools/FileAnalyzer.h"

#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"
#include "app/CtezFileExtensionCheck.h"
#include "tools/AnalysisCache.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Samples per block pulled from the chain during the whole-file pass.
constexpr int kBlockSize = 512;
// Each segment keeps at most three alternative chords; any further ones from the engine are
// dropped.
constexpr size_t kMaxAlternatives = 3;

struct ChordEngineDeleter
{
    void operator()(LumoIf* engine) const { LumoIf::DestroyInstance(engine); }
};
struct ChordResultDeleter
{
    void operator()(LumoResultIf* result) const { LumoResultIf::DestroyInstance(result); }
};
struct BeatResultDeleter
{
    void operator()(CkaDENZResultIf* result) const { CkaDENZResultIf::DestroyInstance(result); }
};
using ChordEnginePtr = std::unique_ptr<LumoIf, ChordEngineDeleter>;
using ChordResultPtr = std::unique_ptr<LumoResultIf, ChordResultDeleter>;
using BeatResultPtr = std::unique_ptr<CkaDENZResultIf, BeatResultDeleter>;

// Produces reasons such as "LumoIf::Process() failed with error code 2".
juce::String engineError(const char* function, int code)
{
    return juce::String(function) + "() failed with error code " + juce::String(code);
}

// Decodes the engine's stored analysis with the command line's dictionary, bass weight,
// key and merging.
ChordResultPtr decode(LumoIf& engine, const CkaDENZResultIf* beats, const AnalyzerOptions& options,
                      juce::String& reason)
{
    // The dictionary, bass weight and key must be set before Process, which decodes the engine's
    // stored analysis again. Callers pass a null beats pointer when no beat result is available.
    engine.SetChordDictionaryType(options.extendedDictionary ? LumoIf::kExtended : LumoIf::kMajorMinor);
    engine.SetBassWeight(options.bassWeight);
    if (options.hasKey)
        engine.SetKey(LumoGlobals::Key(static_cast<LumoGlobals::PitchClass>(options.keyRootPitchClass),
                                       options.keyIsMinor ? LumoGlobals::kKeyTypeMinor : LumoGlobals::kKeyTypeMajor),
                      options.keyWeight);
    const int e = engine.Process(beats);
    if (e != 0)
    {
        reason = engineError("LumoIf::Process", e);
        return nullptr;
    }
    // A result object that could not be created and a nonzero return from GetResult both yield the
    // same reason. options.merge is applied only at GetResult.
    LumoResultIf* created = nullptr;
    LumoResultIf::CreateInstance(created);
    ChordResultPtr result(created);
    if (result == nullptr || engine.GetResult(result.get(), options.merge) != 0)
    {
        reason = "the chord engine gave no result";
        return nullptr;
    }
    return result;
}

// Copies each engine entry into a segment holding its label, its probability and up to
// kMaxAlternatives alternatives, then derives the end times. Both callers set
// result.durationSeconds first, since the last segment ends there.
void fillChords(const LumoResultIf& chords, AnalysisResult& result)
{
    const int numEntries = chords.GetNumEntries();
    for (int i = 0; i < numEntries; ++i)
    {
        const auto entry = chords.GetEntry(i);
        AnalysisResult::ChordSegment segment;
        segment.startSeconds = entry.GetStartTimeInS();
        segment.label = juce::String(entry.GetChord().GetName());
        segment.probability = entry.GetProbability();
        for (const auto& alternative : chords.GetAlternativeChords(i))
        {
            if (segment.alternatives.size() >= kMaxAlternatives)
                break;
            segment.alternatives.push_back({ juce::String(alternative.GetChord().GetName()),
                                             alternative.GetProbability() });
        }
        result.chords.push_back(std::move(segment));
    }
    // A segment ends where the next begins; the last one at the end of the file.
    for (size_t i = 0; i < result.chords.size(); ++i)
    {
        auto& segment = result.chords[i];
        const double next = i + 1 < result.chords.size() ? result.chords[i + 1].startSeconds
                                                          : result.durationSeconds;
        // jmax keeps an end from falling before its start. With segments at 10.0 s and 12.5 s in a
        // 12.0 s file, the last segment ends at 12.5 s, not 12.0 s.
        segment.endSeconds = juce::jmax(segment.startSeconds, next);
    }
}

// The beat engine marks every half beat (two marks per beat of its tempo, and its beats
// per bar count marks). The beats are every second mark; which half is on the beat is
// decided by the chord changes, which the chord engine places on marks and which mostly
// fall on beats, and failing them by the engine's first downbeat. Needs the chords first.
void fillBeats(const CkaDENZResultIf* beats, AnalysisResult& result)
{
    // Without a beat result, the tempo, bar and beat fields stay at their reset values.
    if (beats == nullptr)
        return;
    const int numMarks = beats->GetNumBeatMarks();
    std::vector<double> marks;
    for (int i = 0; i < numMarks; ++i)
        marks.push_back(beats->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec));

    // Each chord change after the first votes for the parity of a mark within 20 ms of its start.
    // The mark at or after the start is tried before the mark just before it, and a change near no
    // mark casts no vote.
    int votes[2] = { 0, 0 };
    for (size_t c = 1; c < result.chords.size(); ++c)
    {
        const double start = result.chords[c].startSeconds;
        const auto next = std::lower_bound(marks.begin(), marks.end(), start);
        // Before the first mark there is no earlier one, so end() stands for "none" and is
        // skipped.
        for (auto candidate : { next, next == marks.begin() ? marks.end() : std::prev(next) })
            if (candidate != marks.end() && std::abs(*candidate - start) < 0.02)
            {
                ++votes[(candidate - marks.begin()) % 2];
                break;
            }
    }
    // A negative first-downbeat index is treated as mark 0.
    const int firstDownbeatMark = juce::jmax(0, beats->GetFirstDownBeatIdx());
    // A tie, including the case of no votes at all, falls back to the parity of the first downbeat
    // mark.
    const int phase = votes[0] != votes[1] ? (votes[0] > votes[1] ? 0 : 1) : firstDownbeatMark % 2;

    result.tempoBpm = beats->GetOverallTempo();
    // The engine's time-signature index counts marks, so halving it gives beats per bar; an index
    // of 8 gives 4.
    result.beatsPerBar = beats->GetTimeSignatureIdx() / 2;
    // Converts the downbeat mark into a beat index on the chosen phase, rounding up to the next
    // beat. Mark 7 with phase 1 gives (7-1+1)/2 = 3, and 3 modulo 4 beats per bar stays 3. Mark 7
    // with phase 0 gives 4.
    const int downbeat = juce::jmax(0, (firstDownbeatMark - phase + 1) / 2);
    result.firstDownbeat = result.beatsPerBar > 0 ? downbeat % result.beatsPerBar : downbeat;
    // Every second mark starting at the phase becomes a beat time.
    for (int i = phase; i < numMarks; i += 2)
        result.beatTimes.push_back(marks[(size_t) i]);
}

// Records what analyseCached needs to rebuild the engines without the audio: the stream format,
// the chord engine's data chunk and the raw beat marks. Unlike fillBeats, it keeps the engine's
// mark-level values, namely the time-signature index and the downbeat mark, so analyseCached can
// hand them back unchanged.
AnalysisCache::Entry cacheEntryFor(LumoIf& engine, const CkaDENZResultIf* beats, bool beatsAnalysed,
                                   double sampleRate, int numChannels, juce::int64 totalLength)
{
    AnalysisCache::Entry entry;
    entry.sampleRate = sampleRate;
    entry.numChannels = numChannels;
    entry.totalLength = totalLength;
    const int chunkSize = engine.GetDataChunkSizeInBytes();
    // A zero or negative size leaves the chunk empty.
    if (chunkSize > 0)
    {
        entry.chunk.setSize((size_t) chunkSize);
        engine.GetDataChunk(entry.chunk.getData());
    }
    entry.hasBeatAnalysis = beatsAnalysed;
    if (beats != nullptr)
    {
        entry.tempoBpm = beats->GetOverallTempo();
        entry.beatsPerBar = beats->GetTimeSignatureIdx();
        entry.firstDownbeat = beats->GetFirstDownBeatIdx();
        // Each mark is stored as time, tempo and confidence in that order, which matches the
        // SetBeat arguments in analyseCached.
        for (int i = 0; i < beats->GetNumBeatMarks(); ++i)
            entry.beats.push_back({ beats->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec),
                                    beats->GetBeatParam(i, CkaDENZResultIf::kBeatTempoBpm),
                                    beats->GetBeatParam(i, CkaDENZResultIf::kBeatConfidence) });
    }
    return entry;
}
}

// Without a runner, work meant for the message thread runs directly on the calling thread.
FileAnalyzer::FileAnalyzer(const AnalyzerOptions& analyzerOptions, MessageThreadRunner runner)
    : options(analyzerOptions), runOnMessageThread(std::move(runner))
{
    if (! runOnMessageThread)
        runOnMessageThread = [](const std::function<void()>& function) { function(); };
}

bool FileAnalyzer::isSupportedAudioFile(const juce::File& file)
{
    return CtezFileExtensionCheck::IsFileValid(file);
}

juce::String FileAnalyzer::chordEngineVersion()
{
    // The version string reads major.minor.patch.build.
    return juce::String(LumoIf::GetVersion(LumoIf::kMajor)) + "." + juce::String(LumoIf::GetVersion(LumoIf::kMinor))
           + "." + juce::String(LumoIf::GetVersion(LumoIf::kPatch)) + "."
           + juce::String(LumoIf::GetVersion(LumoIf::kBuild));
}

juce::String FileAnalyzer::beatEngineVersion()
{
    return juce::String(CkaDENZ_If::GetVersion(CkaDENZ_If::kMajor)) + "."
           + juce::String(CkaDENZ_If::GetVersion(CkaDENZ_If::kMinor)) + "."
           + juce::String(CkaDENZ_If::GetVersion(CkaDENZ_If::kPatch)) + "."
           + juce::String(CkaDENZ_If::GetVersion(CkaDENZ_If::kBuild));
}

bool FileAnalyzer::analyse(const juce::String& path, AnalysisResult& result, juce::String& reason,
                           std::atomic<double>* progress) const
{
    // Relative paths resolve against the working directory, while result.file keeps the path
    // exactly as given.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    // The result is reset first so a reused object carries nothing over from an earlier file. The
    // engine versions are set even when the file is rejected.
    result = AnalysisResult();
    result.file = path;
    result.chordEngineVersion = chordEngineVersion();
    result.beatEngineVersion = beatEngineVersion();

    // The extension check comes before the folder and existence checks, so a missing file with an
    // unsupported extension reports the extension.
    if (! isSupportedAudioFile(file))
    {
        reason = "not a WAV, AIFF or MP3 file (by its extension)";
        return false;
    }
    if (file.isDirectory())
    {
        reason = "is a folder, not an audio file";
        return false;
    }
    if (! file.existsAsFile())
    {
        reason = "no such file";
        return false;
    }

    try
    {
        // A cache miss or an unusable entry falls through to the full audio analysis.
        if (options.hasCache() && analyseCached(file, result, reason))
        {
            if (progress != nullptr)
                *progress = 1.0;
            return true;
        }
        return analyseAudio(file, result, reason, progress);
    }
    catch (const std::bad_alloc&)
    {
        // Exceptions are turned into a reason, so one bad file does not stop the batch.
        reason = "out of memory";
    }
    catch (const std::exception& e)
    {
        reason = juce::String("internal error: ") + e.what();
    }
    return false;
}

bool FileAnalyzer::analyseAudio(const juce::File& file, AnalysisResult& result, juce::String& reason,
                                std::atomic<double>* progress) const
{
    LumoAudioChain::Ptr chain;
    juce::int64 totalLength = 0;
    double sampleRate = 0.0;
    int numChannels = 0;
    // Creating the chain and reading its format both run through runOnMessageThread.
    runOnMessageThread([&] {
        chain = new LumoAudioChain();
        chain->setFilename(file.getFullPathName());
        totalLength = chain->getTotalLength();
        sampleRate = chain->getSampleRate();
        numChannels = chain->getNumChannels();
    });
    // The chain's controllables go on the thread that made them.
    const auto releaseChain = [&] { runOnMessageThread([&] { chain = nullptr; }); };

    // A file that yields no channels or no sample rate is rejected, and the chain is still
    // released on the message thread.
    if (numChannels < 1 || sampleRate <= 0.0)
    {
        releaseChain();
        reason = "no audio data found in file (damaged, empty or not really WAV, AIFF or MP3)";
        return false;
    }

    auto& source = chain->getAnalysisSource();
    chain->setNumChannels(numChannels);
    source.setBassWeight(options.bassWeight);
    source.setUseBeatEngine(options.useBeats);

    // Pulls the whole file through the chain in 512-sample blocks, storing the fraction done in
    // the progress slot when there is one.
    AnalysisLoop::pullWholeFile(*chain, totalLength, sampleRate, numChannels, kBlockSize, nullptr,
                                [progress](double fraction) {
                                    if (progress != nullptr)
                                        *progress = fraction;
                                });

    result.sampleRate = sampleRate;
    // Set before fillChords, which ends the last segment here; 441000 samples at 44100 Hz give
    // 10.0 s.
    result.durationSeconds = (double) totalLength / sampleRate;
    result.hasBeats = options.useBeats;

    auto* engine = source.getChordEngine();
    const auto* beats = source.getBeatResult();
    bool ok = false;
    if (source.getChordResult() == nullptr || engine == nullptr)
    {
        // When there is no chord result, the source's error text becomes the reason if it has any.
        reason = source.getErrorText().isNotEmpty() ? source.getErrorText().trim() : "the chord engine gave no result";
    }
    else
    {
        ChordResultPtr decoded;
        const LumoResultIf* chords = source.getChordResult();
        // The chain's own chord result is used as is unless the options call for non-default
        // decoding. In that case the stored analysis is decoded again, and a failed decode leaves
        // chords null with reason set.
        if (! options.usesDefaultDecoding())
        {
            decoded = decode(*engine, beats, options, reason);
            chords = decoded.get();
        }
        if (chords != nullptr)
        {
            engine->GetTuningFrequency(result.tuningFrequencyHz);
            fillChords(*chords, result);
            // Beats are filled only after chords, because fillBeats votes on chord starts.
            if (options.useBeats)
                fillBeats(beats, result);
            // A successful run reports the source's error text as warnings rather than as a
            // failure.
            result.warnings = source.getErrorText().trim();
            // A cache entry is stored only after chords were obtained.
            if (options.hasCache())
                AnalysisCache(options.cacheDirectory)
                    .store(file, cacheEntryFor(*engine, beats, options.useBeats, sampleRate, numChannels, totalLength));
            ok = true;
        }
    }

    // Without engines the chain's release finishes nothing a second time.
    source.releaseSdkResources();
    // The chain is released on both success and failure, always through runOnMessageThread.
    releaseChain();
    return ok;
}

bool FileAnalyzer::analyseCached(const juce::File& file, AnalysisResult& result, juce::String& reason) const
{
    AnalysisCache::Entry entry;
    // A missing or unreadable entry counts as a cache miss.
    if (! AnalysisCache(options.cacheDirectory).load(file, entry))
        return false;
    // An entry made without beat analysis cannot serve a run that asks for beats.
    if (options.useBeats && ! entry.hasBeatAnalysis)
        return false;

    LumoIf* created = nullptr;
    // Builds a fresh chord engine for the entry's rate and channel count, passing 30 times the
    // sample rate (1,323,000 at 44.1 kHz), then restores its stored analysis from the chunk.
    const int e = LumoIf::CreateInstance(created, (float) entry.sampleRate, (int) (30.0 * entry.sampleRate),
                                         entry.numChannels);
    ChordEnginePtr engine(created);
    if (e != 0 || engine == nullptr
        || engine->SetDataChunk(entry.chunk.getData(), (int) entry.chunk.getSize()) != 0)
        return false; // a chunk this engine cannot read: analyse the audio instead

    BeatResultPtr beats;
    // The beat marks are rebuilt into a new beat result. If it cannot be created or sized,
    // decoding goes on without beats.
    if (options.useBeats && ! entry.beats.empty())
    {
        CkaDENZResultIf* createdBeats = nullptr;
        CkaDENZResultIf::CreateInstance(createdBeats);
        beats.reset(createdBeats);
        if (beats != nullptr && beats->SetNumBeats((int) entry.beats.size()))
        {
            beats->SetOverallTempo(entry.tempoBpm);
            beats->SetTimeSignatureIdx(entry.beatsPerBar);
            beats->SetFirstDownbeatIdx(entry.firstDownbeat);
            for (size_t i = 0; i < entry.beats.size(); ++i)
                beats->SetBeat((int) i, entry.beats[i][0], entry.beats[i][1], entry.beats[i][2]);
        }
        else
        {
            beats.reset();
        }
    }

    // Decoding the cached analysis with the current options lets changed dictionary, key, bass
    // weight or merge settings reuse the entry without reading the audio.
    auto chords = decode(*engine, beats.get(), options, reason);
    if (chords == nullptr)
        return false;

    result.sampleRate = entry.sampleRate;
    // Derived exactly as in analyseAudio, from the stored length and rate.
    result.durationSeconds = (double) entry.totalLength / entry.sampleRate;
    result.hasBeats = options.useBeats;
    engine->GetTuningFrequency(result.tuningFrequencyHz);
    fillChords(*chords, result);
    if (options.useBeats)
        fillBeats(beats.get(), result);
    // The flag marks the result as restored from the cache, so progress lines can show "(cached)".
    result.fromCache = true;
    return true;
}
