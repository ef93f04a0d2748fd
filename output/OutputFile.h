#pragma once
#include <juce_core/juce_core.h>

// Writes a result file so that it is either all there or not there at all: the bytes go
// to a hidden temporary file in the target's folder, are flushed to the disk, and only then
// renamed over the target. A full disk, a file-size limit or a folder without write
// permission leaves the target as it was and no temporary behind.
class OutputFile
{
public:
    // Answers false with the system's reason ("No space left on device", ...) when the
    // file could not be written completely.
    static bool write(const juce::File& target, const void* data, size_t numBytes, juce::String& reason);
    static bool write(const juce::File& target, const juce::String& text, juce::String& reason);

    // Makes Ctrl+C, a hang-up or a termination remove the temporaries being written before
    // the program ends, and makes a file-size limit a write error rather than a kill.
    // Call once, from main.
    static void installSignalHandlers();
};
