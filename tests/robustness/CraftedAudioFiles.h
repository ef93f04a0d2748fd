#pragma once
#include "support/TestAudioFiles.h"
#include "example_song/ExampleSong.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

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
    int formatTag = 1; // 1 integer PCM, 3 float
};

// The "fmt " chunk of a WAV or RF64 file.
inline void appendFormatChunk(juce::MemoryBlock& out, const WavFormat& format)
{
    const auto blockAlign = (std::uint32_t)(format.numChannels * format.bitsPerSample / 8);
    appendText(out, "fmt ");
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, (std::uint64_t) format.formatTag, 2);
    appendLittleEndian(out, (std::uint64_t) format.numChannels, 2);
    appendLittleEndian(out, (std::uint64_t) format.sampleRate, 4);
    appendLittleEndian(out, (std::uint64_t) format.sampleRate * blockAlign, 4);
    appendLittleEndian(out, blockAlign, 2);
    appendLittleEndian(out, (std::uint64_t) format.bitsPerSample, 2);
}

// A RIFF/WAVE header whose data chunk declares dataBytes; no sample data follows. The RIFF
// size stops at its largest value, as a writer's would, so the data chunk stays inside it.
inline juce::MemoryBlock makeWavHeader(const WavFormat& format, std::uint32_t dataBytes)
{
    juce::MemoryBlock out;
    appendText(out, "RIFF");
    appendLittleEndian(out, std::min<std::uint64_t>(36u + (std::uint64_t) dataBytes, 0xffffffffu), 4);
    appendText(out, "WAVE");
    appendFormatChunk(out, format);
    appendText(out, "data");
    appendLittleEndian(out, dataBytes, 4);
    return out;
}

// An RF64 header (64-bit sizes in its ds64 chunk) declaring dataBytes of sample data.
inline juce::MemoryBlock makeRf64Header(const WavFormat& format, std::uint64_t dataBytes)
{
    const auto blockAlign = (std::uint32_t)(format.numChannels * format.bitsPerSample / 8);
    juce::MemoryBlock out;
    appendText(out, "RF64");
    appendLittleEndian(out, 0xffffffffu, 4);
    appendText(out, "WAVE");
    appendText(out, "ds64");
    appendLittleEndian(out, 28, 4);
    appendLittleEndian(out, 4 + (8 + 28) + (8 + 16) + 8 + dataBytes, 8); // RIFF size
    appendLittleEndian(out, dataBytes, 8);
    appendLittleEndian(out, dataBytes / blockAlign, 8); // sample count
    appendLittleEndian(out, 0, 4);                      // no table
    appendFormatChunk(out, format);
    appendText(out, "data");
    appendLittleEndian(out, 0xffffffffu, 4);
    return out;
}

// The signal as interleaved 16-bit little-endian samples, the data of a 16-bit WAV.
inline void appendPcm16(juce::MemoryBlock& out, const TestAudioFiles::Signal& signal)
{
    const size_t numFrames = signal.empty() ? 0 : signal[0].size();
    // Built whole and appended once: a block grown byte by byte is copied on every byte.
    std::vector<char> bytes;
    bytes.reserve(numFrames * signal.size() * 2);
    for (size_t frame = 0; frame < numFrames; ++frame)
        for (const auto& channel : signal)
        {
            const auto value =
                (std::uint16_t)(std::int16_t) std::lround(std::clamp(channel[frame], -1.0f, 1.0f) * 32767.0f);
            bytes.push_back((char) (value & 0xff));
            bytes.push_back((char) (value >> 8));
        }
    out.append(bytes.data(), bytes.size());
}

// An AIFF file of 32-bit integer samples, which JUCE's AIFF writer does not write but its
// reader reads (big-endian samples, the rate as an 80-bit extended float).
inline bool writeAiff32(const juce::File& file, const TestAudioFiles::Signal& signal, double sampleRate)
{
    const auto appendBigEndian = [](juce::MemoryBlock& out, std::uint64_t value, int numBytes) {
        for (int i = numBytes - 1; i >= 0; --i)
        {
            const auto byte = (char) ((value >> (8 * i)) & 0xff);
            out.append(&byte, 1);
        }
    };
    const auto numChannels = (std::uint32_t) signal.size();
    const auto numFrames = (std::uint32_t)(signal.empty() ? 0 : signal[0].size());
    const std::uint32_t dataBytes = numFrames * numChannels * 4;

    juce::MemoryBlock out;
    appendText(out, "FORM");
    appendBigEndian(out, 4 + (8 + 18) + (8 + 8 + dataBytes), 4);
    appendText(out, "AIFF");
    appendText(out, "COMM");
    appendBigEndian(out, 18, 4);
    appendBigEndian(out, numChannels, 2);
    appendBigEndian(out, numFrames, 4);
    appendBigEndian(out, 32, 2);
    // 80-bit extended: sign and 15-bit exponent, then a 64-bit mantissa with its leading one.
    const auto rate = (std::uint64_t) sampleRate;
    int exponent = 63;
    while ((rate >> exponent) == 0)
        --exponent;
    appendBigEndian(out, (std::uint64_t)(16383 + exponent), 2);
    appendBigEndian(out, rate << (63 - exponent), 8);
    appendText(out, "SSND");
    appendBigEndian(out, 8 + dataBytes, 4);
    appendBigEndian(out, 0, 4); // offset
    appendBigEndian(out, 0, 4); // block size
    std::vector<char> samples;
    samples.reserve(dataBytes);
    for (std::uint32_t frame = 0; frame < numFrames; ++frame)
        for (const auto& channel : signal)
        {
            const double value = std::clamp((double) channel[frame], -1.0, 1.0) * 2147483647.0;
            const auto sample = (std::uint32_t)(std::int32_t) std::llround(value);
            for (int shift = 24; shift >= 0; shift -= 8)
                samples.push_back((char) ((sample >> shift) & 0xff));
        }
    out.append(samples.data(), samples.size());
    return file.replaceWithData(out.getData(), out.getSize());
}

// Writes `start` (a header, perhaps some samples) and extends the file to totalBytes without
// writing the rest: on file systems with holes the extension takes no disk space and reads
// as zeros (silence). Answers false when the file could not be written or was not stored
// sparse, so that a test never fills a disk.
inline bool writeSparse(const juce::File& file, const juce::MemoryBlock& start, std::int64_t totalBytes)
{
    if (! file.replaceWithData(start.getData(), start.getSize()))
        return false;
    std::error_code error;
    std::filesystem::resize_file(file.getFullPathName().toStdString(), (std::uintmax_t) totalBytes, error);
    struct stat status
    {
    };
    if (error || ::stat(file.getFullPathName().toRawUTF8(), &status) != 0)
        return false;
    return status.st_size == totalBytes
           && (std::int64_t) status.st_blocks * 512 < (std::int64_t) start.getSize() + (1 << 20);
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
