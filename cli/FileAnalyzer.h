#pragma once
#include "cli/AnalyzerOptions.h"
#include "core/ChordAnalysis.h"

#include <atomic>

class AudioFileDecoder;

// Analyses one file with the analysis core and the command line's settings, through the
// cache when asked. Safe to run on several threads at once, one file per thread: each
// file gets its own core. Needs no message thread.
class FileAnalyzer
{
public:
    explicit FileAnalyzer(const AnalyzerOptions& options);

    // One file's analysis and what the run has to report about it.
    struct Result
    {
        ChordAnalysis analysis;
        bool fromCache = false;
        juce::String warnings;   // engine messages that did not stop the analysis
        juce::String cacheError; // the cache entry could not be written: the result stands, the run fails
    };

    // The path that stands for a WAV stream on standard input (read once, never cached).
    static constexpr const char* kStandardInput = "-";

    // Answers true with the result, or false with a one-line reason (no file, not audio,
    // engine failure, ...). progress receives the fraction of the file read so far.
    bool analyse(const juce::String& path, Result& result, juce::String& reason,
                 std::atomic<double>* progress = nullptr) const;

    // Both engines of a file on two threads; for a batch that runs one file at a time
    // (default off: more workers already keep each core busy).
    void setConcurrentEngines(bool concurrent) { concurrentEngines = concurrent; }

    static bool isSupportedAudioFile(const juce::File& file);
    static juce::String chordEngineVersion();
    // The version string of a beat engine variant.
    static juce::String beatEngineVersion(BeatEngineVersion variant);

private:
    bool concurrentEngines = false;
    bool analyseAudio(const juce::File& file, Result& result, juce::String& reason,
                      std::atomic<double>* progress) const;
    bool analyseStandardInput(Result& result, juce::String& reason, std::atomic<double>* progress) const;
    // Runs the core over an opened decoder; stores the analysis under cacheKey when caching.
    bool analyseOpened(AudioFileDecoder& decoder, const juce::File* cacheKey, Result& result, juce::String& reason,
                       std::atomic<double>* progress) const;
    bool analyseCached(const juce::File& file, Result& result, juce::String& reason) const;

    const AnalyzerOptions& options;
};
