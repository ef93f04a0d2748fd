#pragma once
#include <juce_core/juce_core.h>

#include <map>

// Names the output file of each input under --output DIR: NAME.EXT after the input's name,
// or NAME-XXXXXXXX.EXT when other inputs of the same command line share that name (a/song.mp3
// and b/song.wav), XXXXXXXX being a hash of the input's full path. The whole list decides,
// so every shard of a batch names a file the same way.
class OutputNames
{
public:
    OutputNames(const juce::StringArray& allInputs, juce::File outputDirectory, juce::String extension);

    juce::File fileFor(const juce::String& input) const;

private:
    static juce::File absolute(const juce::String& input);
    static juce::String baseNameOf(const juce::String& input);

    juce::File directory;
    juce::String extension;
    std::map<juce::String, int> inputsPerName; // lower-case base name -> distinct inputs with it
};
