#pragma once
#include "output/OutputFormat.h"

#include <juce_core/juce_core.h>

// The command line of lumo-analyze, parsed. parse() never exits the process: it reports
// what was wrong in `error`, and the caller answers with exit code 2.
struct AnalyzerOptions
{
    using Format = OutputFormat;

    Format format = Format::lab;
    juce::File outputDirectory;     // none: standard output
    bool extendedDictionary = true; // --dictionary extended (default) or majmin
    bool withInversions = false;    // --dictionary inversions (extended with inversions)
    bool useBeats = true;
    juce::String beatEngine = "v5"; // --beat-engine v3|v4|v5
    float bassWeight = 0.35f;
    bool hasKey = false;
    int keyRootPitchClass = -1; // 0 = C .. 11 = B
    bool keyIsMinor = false;
    bool autoKey = false; // --key auto: the key estimated from the song
    float keyWeight = 0.5f;
    bool inContext = false; // --context: chords decoded in the estimated key
    bool merge = false;
    juce::File cacheDirectory; // none: no cache
    int jobs = 1;
    int shardIndex = 1; // 1-based: --shard i/n takes files i, i+n, i+2n, ...
    int shardCount = 1;
    juce::File exampleFile; // --write-example FILE
    bool showHelp = false;
    bool showVersion = false;
    juce::StringArray files;

    bool hasOutputDirectory() const { return outputDirectory != juce::File(); }
    bool hasCache() const { return cacheDirectory != juce::File(); }
    // True when the chord engine's own decoding after the stream is what is asked for.
    bool usesDefaultDecoding() const
    {
        return extendedDictionary && ! withInversions && ! hasKey && ! autoKey && ! merge;
    }
    // The files this shard processes, in the order given.
    juce::StringArray filesOfShard() const;

    // Parses argv[1..]. Answers false with a message in error for bad usage.
    static bool parse(const juce::StringArray& arguments, AnalyzerOptions& out, juce::String& error);
    static juce::String usage();
    static juce::String extensionFor(Format format);
};
