#pragma once
#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Keeps the chord engine's data chunk (and the beats) of each analysed file in a folder,
// so that decoding again with other settings needs no audio. Every chunk has a small text
// header beside it that names the audio file it belongs to by size, modification time
// and a hash of its first and last 64 KiB; an entry that does not match is a miss. The
// header ends with a hash of itself and names the chunk's size and hash, so a damaged
// entry is a miss too, and the audio is analysed again.
// Entries are written through temporary files and renamed, so parallel runs sharing a
// folder never read half an entry.
class AnalysisCache
{
public:
    struct Entry
    {
        double sampleRate = 0.0;
        int numChannels = 0;
        juce::int64 totalLength = 0;
        juce::MemoryBlock chunk;      // LumoIf::GetDataChunk
        bool hasBeatAnalysis = false; // false when analysed without beats
        float tempoBpm = 0.0f;
        int beatsPerBar = 0;
        int firstDownbeat = 0;
        int beatPhase = -1;                      // which half of the marks are beats
        juce::String beatEngine;                 // "v3", "v4"; empty in entries of older runs (v3)
        std::vector<std::array<float, 3>> beats; // time s, tempo BPM, confidence
        // What made the entry: the engines' versions (the beat engine's of its variant) and
        // the settings of that run. Entries of format 2 name neither: the versions are
        // empty there, the settings too.
        juce::String chordEngineVersion;
        juce::String beatEngineVersion;
        juce::String settings;
    };

    explicit AnalysisCache(juce::File directory);

    // Answers true and fills out when a valid entry for this audio file exists.
    bool load(const juce::File& audioFile, Entry& out) const;
    // Answers false with a line naming the file and why when the entry could not be written;
    // then no part of it is left.
    bool store(const juce::File& audioFile, const Entry& entry, juce::String& reason) const;

    // "size mtime hash" of the file as it is now; empty when it cannot be read.
    static juce::String fingerprint(const juce::File& audioFile);

private:
    juce::File headerFileFor(const juce::File& audioFile) const;
    juce::File chunkFileFor(const juce::File& audioFile) const;

    juce::File directory;
};
