#pragma once
#include "tools/AnalysisResult.h"
#include "tools/AnalyzerOptions.h"

#include <atomic>
#include <functional>

// Analyses one file the way the desktop program does (the same chain, engines and
// readers), then decodes with the command line's settings. Uses the cache when asked.
// Safe to run on several threads at once, one file per thread: each file gets its own
// chain and engines.
class FileAnalyzer
{
public:
    // Runs a function on the JUCE message thread and waits for it; the framework's
    // controllables are built, given their file and released there.
    using MessageThreadRunner = std::function<void(const std::function<void()>&)>;

    FileAnalyzer(const AnalyzerOptions& options, MessageThreadRunner runOnMessageThread);

    // Answers true with the result, or false with a one-line reason (no file, not audio,
    // engine failure, ...). progress receives the fraction of the file read so far.
    bool analyse(const juce::String& path, AnalysisResult& result, juce::String& reason,
                 std::atomic<double>* progress = nullptr) const;

    static bool isSupportedAudioFile(const juce::File& file);
    static juce::String chordEngineVersion();
    static juce::String beatEngineVersion();

private:
    bool analyseAudio(const juce::File& file, AnalysisResult& result, juce::String& reason,
                      std::atomic<double>* progress) const;
    bool analyseCached(const juce::File& file, AnalysisResult& result, juce::String& reason) const;

    const AnalyzerOptions& options;
    MessageThreadRunner runOnMessageThread;
};
