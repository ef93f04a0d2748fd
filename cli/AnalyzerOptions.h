#pragma once
#include "core/AnalysisSettings.h"
#include "output/OutputFormat.h"

#include <juce_core/juce_core.h>

// The command line of lumo-analyze, parsed. parse() never exits the process: it reports
// what was wrong in `error`, and the caller answers with exit code 2.
struct AnalyzerOptions
{
    using Format = OutputFormat;

    Format format = Format::lab;
    juce::File outputDirectory; // none: standard output
    AnalysisSettings settings;  // --dictionary, --no-beats, --beat-engine, --key, ...
    juce::File cacheDirectory;  // none: no cache
    int jobs = 1;
    int shardIndex = 1; // 1-based: --shard i/n takes files i, i+n, i+2n, ...
    int shardCount = 1;
    juce::File exampleFile; // --write-example FILE
    bool showHelp = false;
    bool showVersion = false;
    juce::StringArray files;

    bool hasOutputDirectory() const { return outputDirectory != juce::File(); }
    bool hasCache() const { return cacheDirectory != juce::File(); }
    // The files this shard processes, in the order given.
    juce::StringArray filesOfShard() const;

    // Parses argv[1..]. Answers false with a message in error for bad usage.
    static bool parse(const juce::StringArray& arguments, AnalyzerOptions& out, juce::String& error);
    static juce::String usage();
    static juce::String extensionFor(Format format);
};
