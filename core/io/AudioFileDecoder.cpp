#include "core/io/AudioFileDecoder.h"

#include "core/AnalysisCore.h"
#include "core/AudioFileTypes.h"
#include "core/io/formats/ProgramAudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// A WAV stream written to a pipe cannot go back to fill in its sizes: the writer leaves a
// placeholder (all ones, or zero) in the RIFF and data chunk sizes. They are set to the
// bytes that actually came, so the reader sees the stream's true length.
void fitWavSizesToData(std::vector<char>& bytes)
{
    const auto size = bytes.size();
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return;
    auto get32 = [&](size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | (std::uint8_t) bytes[at + (size_t) i];
        return value;
    };
    auto set32 = [&](size_t at, std::uint64_t value) {
        const auto clamped = (std::uint32_t) std::min<std::uint64_t>(value, 0xffffffffu);
        for (int i = 0; i < 4; ++i)
            bytes[at + (size_t) i] = (char) ((clamped >> (8 * i)) & 0xff);
    };
    set32(4, size - 8);
    size_t position = 12;
    while (position + 8 <= size)
    {
        const std::uint64_t declared = get32(position + 4);
        const std::uint64_t available = size - (position + 8);
        if (std::memcmp(bytes.data() + position, "data", 4) == 0)
        {
            if (declared > available || (declared == 0 && available > 0))
                set32(position + 4, available);
            return;
        }
        position += 8 + (size_t) declared + (size_t) (declared & 1);
    }
}
}

struct AudioFileDecoder::Reader
{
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
    length = format->lengthInSamples;
    reader = std::move(opened);
    return true;
}

bool AudioFileDecoder::open(const std::string& path)
{
    close();
    try
    {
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
        fitWavSizesToData(bytes);
        auto opened = std::make_unique<Reader>();
        opened->bytes = std::move(bytes);
        juce::WavAudioFormat wav;
        opened->format.reset(
            wav.createReaderFor(new juce::MemoryInputStream(opened->bytes.data(), opened->bytes.size(), false), true));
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

bool AudioFileDecoder::read(const BlockSink& sink, const ProgressSink& progress, const StopQuery& stop)
{
    if (reader == nullptr)
    {
        error = "no file open";
        return false;
    }
    try
    {
        juce::AudioBuffer<float> buffer(channels, kBlockSize);
        long long position = 0;
        while (position < length)
        {
            if (stop && stop())
                return false;
            const int numFrames = (int) std::min<long long>(kBlockSize, length - position);
            // The reads of the program's file source: same block size, same positions.
            reader->format->read(&buffer, 0, numFrames, position, true, true);
            position += numFrames;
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
    if (! core.prepare(rate, channels))
    {
        error = core.errorMessage();
        return false;
    }
    bool coreFailed = false;
    const bool complete = read(
        [&](const float* const* data, int numFrames) {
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
