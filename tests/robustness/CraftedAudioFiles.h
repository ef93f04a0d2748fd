#pragma once
#include "support/TestAudioFiles.h"
#include "tools/ExampleSong.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <string>

// Audio files written byte by byte, for headers no encoder would write: damaged, lying
// about their size, or longer than the disk they take (sparse files).
namespace CraftedAudioFiles
{
inline void appendLittleEndian(juce::MemoryBlock& out, std::uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
    {
        const auto byte = (char) ((value >> (8 * i)) & 0xff);
        out.append(&byte, 1);
    }
}

inline void appendText(juce::MemoryBlock& out, const char* fourCharacters)
{
    out.append(fourCharacters, 4);
}

struct WavFormat
{
    int numChannels = 1;
    std::int64_t sampleRate = 8000; // as stored: any 32-bit pattern
    int bitsPerSample = 16;
    int formatTag = 1;              // 1 integer PCM, 3 float
};

// A RIFF/WAVE header whose data chunk declares dataBytes; no sample data follows.
inline juce::MemoryBlock makeWavHeader(const WavFormat& format, std::uint32_t dataBytes)
{
    const auto blockAlign = (std::uint32_t) (format.numChannels * format.bitsPerSample / 8);
    juce::MemoryBlock out;
    appendText(out, "RIFF");
    appendLittleEndian(out, 36u + dataBytes, 4);
    appendText(out, "WAVE");
    appendText(out, "fmt ");
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, (std::uint64_t) format.formatTag, 2);
    appendLittleEndian(out, (std::uint64_t) format.numChannels, 2);
    appendLittleEndian(out, (std::uint64_t) format.sampleRate, 4);
    appendLittleEndian(out, (std::uint64_t) format.sampleRate * blockAlign, 4);
    appendLittleEndian(out, blockAlign, 2);
    appendLittleEndian(out, (std::uint64_t) format.bitsPerSample, 2);
    appendText(out, "data");
    appendLittleEndian(out, dataBytes, 4);
    return out;
}

// An RF64 header (64-bit sizes in its ds64 chunk) declaring dataBytes of sample data.
inline juce::MemoryBlock makeRf64Header(const WavFormat& format, std::uint64_t dataBytes)
{
    const auto blockAlign = (std::uint32_t) (format.numChannels * format.bitsPerSample / 8);
    juce::MemoryBlock out;
    appendText(out, "RF64");
    appendLittleEndian(out, 0xffffffffu, 4);
    appendText(out, "WAVE");
    appendText(out, "ds64");
    appendLittleEndian(out, 28, 4);
    appendLittleEndian(out, 4 + (8 + 28) + (8 + 16) + 8 + dataBytes, 8); // RIFF size
    appendLittleEndian(out, dataBytes, 8);
    appendLittleEndian(out, dataBytes / blockAlign, 8);                   // sample count
    appendLittleEndian(out, 0, 4);                                        // no table
    appendText(out, "fmt ");
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, (std::uint64_t) format.formatTag, 2);
    appendLittleEndian(out, (std::uint64_t) format.numChannels, 2);
    appendLittleEndian(out, (std::uint64_t) format.sampleRate, 4);
    appendLittleEndian(out, (std::uint64_t) format.sampleRate * blockAlign, 4);
    appendLittleEndian(out, blockAlign, 2);
    appendLittleEndian(out, (std::uint64_t) format.bitsPerSample, 2);
    appendText(out, "data");
    appendLittleEndian(out, 0xffffffffu, 4);
    return out;
}

// Writes the header and extends the file to totalBytes without writing the rest: on
// file systems with holes the extension takes no disk space and reads as zeros (silence).
// Answers false when the file could not be written or was not stored sparse, so that a
// test never fills a disk.
inline bool writeSparse(const juce::File& file, const juce::MemoryBlock& header, std::int64_t totalBytes)
{
    if (! file.replaceWithData(header.getData(), header.getSize()))
        return false;
    std::error_code error;
    std::filesystem::resize_file(file.getFullPathName().toStdString(), (std::uintmax_t) totalBytes, error);
    struct stat status {};
    if (error || ::stat(file.getFullPathName().toRawUTF8(), &status) != 0)
        return false;
    return status.st_size == totalBytes && (std::int64_t) status.st_blocks * 512 < (1 << 20);
}

// Alternating C major and A minor, secondsPerChord each, with drums, on numChannels
// channels (the song's stereo pair repeated).
inline TestAudioFiles::Signal chordSignal(int numChannels, double sampleRate, double secondsPerChord = 2.0)
{
    const auto audio = ExampleSong::render({ { 0, false }, { 9, true } }, sampleRate, secondsPerChord, true);
    TestAudioFiles::Signal signal((size_t) numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* source = audio.getReadPointer(ch % audio.getNumChannels());
        signal[(size_t) ch].assign(source, source + audio.getNumSamples());
    }
    return signal;
}
}
