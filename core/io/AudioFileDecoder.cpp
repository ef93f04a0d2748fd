/*
 * Opens audio from a file path, an in-memory WAV stream or a spooled WAV file, then feeds it in
 * fixed blocks to a sink or straight to an AnalysisCore. Each open first calls close() and builds
 * a Reader holding the JUCE reader, and for memory streams the bytes it reads from. adopt() checks
 * the format and only then stores the rate, channels and length. WAV streams from a pipe first
 * have their RIFF and data sizes fitted to the bytes that came. Every failure leaves a message in
 * error.
 */
#include "core/io/AudioFileDecoder.h"

#include "core/AnalysisCore.h"
#include "core/AudioFileTypes.h"
#include "core/io/formats/ProgramAudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// A WAV stream written to a pipe cannot go back to fill in its sizes: the writer leaves a
// placeholder (all ones, or zero) in the RIFF and data chunk sizes. They are set to the
// bytes that actually came, so the reader sees the stream's true length. read(at, out, n)
// and write(at, in, n) reach the stream's bytes wherever they are kept.
template <typename Read, typename Write>
void fitWavSizesToData(std::uint64_t size, Read&& read, Write&& write)
{
    char head[12];
    // A stream shorter than 12 bytes, or one that is not RIFF/WAVE, is left untouched.
    if (size < 12 || ! read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return;
    auto set32 = [&](std::uint64_t at, std::uint64_t value) {
        // Sizes above the 32-bit field's range are written as 0xffffffff.
        const auto clamped = (std::uint32_t) std::min<std::uint64_t>(value, 0xffffffffu);
        char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = (char) ((clamped >> (8 * i)) & 0xff);
        write(at, bytes, 4);
    };
    // The RIFF size counts every byte after its first eight, so a 1,000-byte stream gets 992.
    set32(4, size - 8);
    std::uint64_t position = 12;
    char chunk[8];
    // The walk stops when fewer than eight bytes remain or a read fails. A stream without a data
    // chunk then keeps only the new RIFF size.
    while (position + 8 <= size && read(position, chunk, 8))
    {
        std::uint64_t declared = 0;
        // The chunk size is read little-endian from bytes 4..7 of the chunk header.
        for (int i = 3; i >= 0; --i)
            declared = (declared << 8) | (std::uint8_t) chunk[4 + i];
        const std::uint64_t available = size - (position + 8);
        if (std::memcmp(chunk, "data", 4) == 0)
        {
            // Only a placeholder is replaced: a size larger than what follows, or zero with data
            // after it. For example, 0xffffffff with 50,000 bytes after the header becomes 50,000,
            // while a size that fits is kept.
            if (declared > available || (declared == 0 && available > 0))
                set32(position + 4, available);
            return;
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte.
        position += 8 + declared + (declared & 1);
    }
}

void fitWavSizesToData(std::vector<char>& bytes)
{
    fitWavSizesToData(
        bytes.size(),
        [&](std::uint64_t at, char* out, size_t n) {
            // The walk only asks for ranges inside size, so the memory read never fails.
            std::memcpy(out, bytes.data() + at, n);
            return true;
        },
        [&](std::uint64_t at, const char* in, size_t n) { std::memcpy(bytes.data() + at, in, n); });
}

// The same in a file, read and written in place: the spooled stream is never held whole.
bool fitWavSizesInFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // The size is found by seeking to the end; ftello gives it as a 64-bit offset.
    const long long size = ok ? (long long) ftello(file) : -1;
    ok = ok && size >= 0;
    if (ok)
        fitWavSizesToData((std::uint64_t) size,
                          [&](std::uint64_t at, char* out, size_t n) {
                              return fseeko(file, (off_t) at, SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
                          },
                          [&](std::uint64_t at, const char* in, size_t n) {
                              // Write failures are gathered into ok, because the walk itself
                              // ignores what write returns.
                              ok = ok && fseeko(file, (off_t) at, SEEK_SET) == 0 && std::fwrite(in, 1, n, file) == n;
                          });
    // fclose is checked as well, so an error while flushing buffered writes still fails.
    return std::fclose(file) == 0 && ok;
}
}

struct AudioFileDecoder::Reader
{
    // The MemoryInputStream reads these bytes without copying them, so they must live as long as
    // format.
    std::vector<char> bytes; // the stream's data, when it came from memory
    std::unique_ptr<juce::AudioFormatReader> format;
};

AudioFileDecoder::AudioFileDecoder() = default;
AudioFileDecoder::~AudioFileDecoder() = default;

void AudioFileDecoder::close()
{
    reader.reset();
    rate = 0.0;
    channels = 0;
    length = 0;
    error.clear();
}

bool AudioFileDecoder::adopt(std::unique_ptr<Reader> opened, long long sourceBytes, const std::string& refusal)
{
    const auto* format = opened->format.get();
    // With a channel count, an unsupported rate gets its own message instead of the general
    // refusal.
    if (format != nullptr && format->numChannels > 0 && ! AnalysisCore::supportsSampleRate(format->sampleRate))
    {
        error = AnalysisCore::unsupportedRateMessage(format->sampleRate);
        return false;
    }
    // JUCE's WAV and AIFF readers sign-extend a 16-bit channel count above 32767.
    if (format == nullptr || format->numChannels == 0
        || format->numChannels > (unsigned int) std::numeric_limits<int>::max() || ! std::isfinite(format->sampleRate)
        || format->sampleRate <= 0.0 || format->sampleRate > AnalysisCore::kMaxSampleRate
        || ! ProgramAudioFormats::lengthFitsFile(*format, sourceBytes))
    {
        error = refusal;
        return false;
    }
    rate = format->sampleRate;
    channels = (int) format->numChannels;
    // lengthFitsFile has already compared this sample count with the source's byte size.
    length = format->lengthInSamples;
    reader = std::move(opened);
    return true;
}

bool AudioFileDecoder::open(const std::string& path)
{
    close();
    try
    {
        // A relative path is resolved against the current working directory.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
        if (file.isDirectory())
        {
            error = "is a folder, not an audio file";
            return false;
        }
        if (! file.existsAsFile())
        {
            error = "no such file";
            return false;
        }
        juce::AudioFormatManager manager;
        ProgramAudioFormats::registerAll(manager, true);
        auto opened = std::make_unique<Reader>();
        // createReaderFor returns null when no registered format accepts the file, and adopt()
        // then reports the refusal.
        opened->format.reset(manager.createReaderFor(file));
        return adopt(std::move(opened), file.getSize(),
                     "no audio data found in file (damaged, empty or not really " + AudioFileTypes::describe() + ")");
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
    }
    catch (const std::exception& e)
    {
        error = std::string("internal error: ") + e.what();
    }
    return false;
}

bool AudioFileDecoder::openWavStream(std::vector<char> bytes)
{
    close();
    try
    {
        if (bytes.empty())
        {
            error = "no data";
            return false;
        }
        // The sizes are fitted while the caller's bytes are still at hand, before they move into
        // the Reader.
        fitWavSizesToData(bytes);
        auto opened = std::make_unique<Reader>();
        opened->bytes = std::move(bytes);
        juce::WavAudioFormat wav;
        opened->format.reset(
            wav.createReaderFor(new juce::MemoryInputStream(opened->bytes.data(), opened->bytes.size(), false), true));
        // The size is read before the call because the unique_ptr parameter may be initialised
        // from opened before other arguments are evaluated.
        const auto numBytes = (long long) opened->bytes.size();
        return adopt(std::move(opened), numBytes, "no audio data found (not a WAV stream, or a damaged one)");
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
    }
    catch (const std::exception& e)
    {
        error = std::string("internal error: ") + e.what();
    }
    return false;
}

bool AudioFileDecoder::openWavSpool(const std::string& path)
{
    close();
    try
    {
        // The header is fitted in place before JUCE opens the file, so its reader sees the true
        // sizes.
        if (! fitWavSizesInFile(path))
        {
            error = "cannot read or write the spooled stream " + path;
            return false;
        }
        const juce::File file(juce::String::fromUTF8(path.c_str()));
        auto opened = std::make_unique<Reader>();
        juce::WavAudioFormat wav;
        opened->format.reset(wav.createReaderFor(file.createInputStream().release(), true));
        return adopt(std::move(opened), file.getSize(), "no audio data found (not a WAV stream, or a damaged one)");
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
    }
    catch (const std::exception& e)
    {
        error = std::string("internal error: ") + e.what();
    }
    return false;
}

bool AudioFileDecoder::read(const BlockSink& sink, const ProgressSink& progress, const StopQuery& stop)
{
    if (reader == nullptr)
    {
        error = "no file open";
        return false;
    }
    try
    {
        // One buffer of channels × kBlockSize is reused for every block.
        juce::AudioBuffer<float> buffer(channels, kBlockSize);
        long long position = 0;
        while (position < length)
        {
            // A stop returns false without a message; analyse() then supplies "stopped".
            if (stop && stop())
                return false;
            // Every block is kBlockSize frames except the last, which holds what remains of
            // length.
            const int numFrames = (int) std::min<long long>(kBlockSize, length - position);
            // The reads of the program's file source: same block size, same positions.
            reader->format->read(&buffer, 0, numFrames, position, true, true);
            position += numFrames;
            // A sink returning false ends the read early and leaves the message to the caller.
            if (! sink(buffer.getArrayOfReadPointers(), numFrames))
                return false;
            if (progress)
                progress((double) position / (double) length);
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
    }
    catch (const std::exception& e)
    {
        error = std::string("internal error: ") + e.what();
    }
    return false;
}

bool AudioFileDecoder::analyse(AnalysisCore& core, const ProgressSink& progress, const StopQuery& stop)
{
    if (reader == nullptr)
    {
        error = "no file open";
        return false;
    }
    // prepare() must succeed before any block reaches the core.
    if (! core.prepare(rate, channels))
    {
        error = core.errorMessage();
        return false;
    }
    bool coreFailed = false;
    const bool complete = read(
        [&](const float* const* data, int numFrames) {
            // This flag separates a core failure from a stop or a read error, so the core's own
            // message is the one reported.
            coreFailed = ! core.process(data, numFrames);
            return ! coreFailed;
        },
        progress, stop);
    // The engines are finished on whatever was read, as after a cancel in the program.
    const bool finished = core.finish();
    if (coreFailed || ! finished)
        error = core.errorMessage();
    else if (! complete && error.empty())
        error = "stopped";
    return complete && finished && ! coreFailed;
}
