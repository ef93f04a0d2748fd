#pragma once
#include "core/StoredAnalysis.h"

#include <juce_core/juce_core.h>

// Keeps the stored analysis (the chord engine's data chunk, the beats, the settings and
// versions that made them) of each analysed file in a folder, so that decoding again with
// other settings needs no audio. Every stored analysis has a small text header beside it
// that names the audio file it belongs to by size, modification time and a hash of its
// first and last 64 KiB; an entry that does not match is a miss. The header ends with a
// hash of itself and names the stored analysis' size and hash, so a damaged entry is a miss
// too, and the audio is analysed again. Entries of earlier runs (formats 2 and 3: the
// beats and settings in the header, the bare data chunk beside it) still load.
// Entries are written through temporary files and renamed, so parallel runs sharing a
// folder never read half an entry.
class AnalysisCache
{
public:
    explicit AnalysisCache(juce::File directory);

    // Answers true and fills out when a valid entry for this audio file exists.
    bool load(const juce::File& audioFile, StoredAnalysis& out) const;
    // Answers false with a line naming the file and why when the entry could not be written;
    // then no part of it is left.
    bool store(const juce::File& audioFile, const StoredAnalysis& entry, juce::String& reason) const;

    // "size mtime hash" of the file as it is now; empty when it cannot be read.
    static juce::String fingerprint(const juce::File& audioFile);

private:
    juce::File headerFileFor(const juce::File& audioFile) const;
    juce::File chunkFileFor(const juce::File& audioFile) const;

    juce::File directory;
};
