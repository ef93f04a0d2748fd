#include "core/io/AudioFileDecoder.h"

#include "core/AnalysisCore.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace
{
// The one place that decides which readers the analysis front ends have.
void registerReaders(juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
}

// WAV and AIFF store plain frames, so their declared length must fit in the file; a
// damaged header would otherwise promise hours of silence. JUCE's WAV and AIFF readers
// copy whole frames through a 5760-byte buffer and never finish a larger frame.
bool lengthFitsFile(const juce::AudioFormatReader& reader, juce::int64 fileSize)
{
    if (reader.lengthInSamples < 0)
        return false;
    const auto format = reader.getFormatName();
    // The densest MP3 frames hold 24 samples per byte; a damaged frame count in an
    // Info/Xing header can claim thousands of hours for a few kilobytes.
    if (format.containsIgnoreCase("MP3"))
        return reader.lengthInSamples <= fileSize * 64;
    if (! format.containsIgnoreCase("WAV") && ! format.containsIgnoreCase("AIFF"))
        return true;
    const juce::int64 bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    const juce::int64 readerBufferBytes = 480 * 3 * 4;
    return bytesPerFrame > 0 && bytesPerFrame <= readerBufferBytes && reader.lengthInSamples <= fileSize / bytesPerFrame;
}
}

struct AudioFileDecoder::Reader
{
    std::unique_ptr<juce::AudioFormatReader> format;
};

AudioFileDecoder::AudioFileDecoder() = default;
AudioFileDecoder::~AudioFileDecoder() = default;

bool AudioFileDecoder::open(const std::string& path)
{
    reader.reset();
    rate = 0.0;
    channels = 0;
    length = 0;
    error.clear();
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
        registerReaders(manager);
        std::unique_ptr<juce::AudioFormatReader> opened(manager.createReaderFor(file));
        // JUCE's WAV and AIFF readers sign-extend a 16-bit channel count above 32767.
        if (opened == nullptr || opened->numChannels == 0
            || opened->numChannels > (unsigned int) std::numeric_limits<int>::max()
            || ! std::isfinite(opened->sampleRate) || opened->sampleRate <= 0.0
            || opened->sampleRate > AnalysisCore::kMaxSampleRate || ! lengthFitsFile(*opened, file.getSize()))
        {
            error = "no audio data found in file (damaged, empty or not really WAV, AIFF or MP3)";
            return false;
        }
        rate = opened->sampleRate;
        channels = (int) opened->numChannels;
        length = opened->lengthInSamples;
        reader = std::make_unique<Reader>();
        reader->format = std::move(opened);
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
