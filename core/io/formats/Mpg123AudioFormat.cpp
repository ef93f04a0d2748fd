/*
 * Adapts libmpg123 to JUCE's reader interface. createReaderFor wraps the caller's stream in an
 * Mpg123Reader. Its open sets up a decoder handle that pulls bytes through the stream callbacks
 * below, fixes output to 32-bit float at the file's own rate and channel count, and scans the
 * whole stream for its exact length. readSamples then decodes interleaved chunks into a scratch
 * buffer and spreads them into JUCE's planar destination channels, seeking only when the requested
 * start differs from where decoding last stopped. The format object itself only answers capability
 * questions and makes no writers.
 */
#include "core/io/formats/Mpg123AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
// Shared by the format and every reader it makes, so both report the same name;
// ProgramAudioFormats::lengthFitsFile looks for "MP3" in that name.
const char* const mp3FormatName = "MP3 file";

// The call sits in a function-local static's initialiser, which the language runs once, with later
// and concurrent callers waiting for it to finish.
void initialiseLibraryOnce()
{
    // Needed only by old library versions, and there not thread-safe: once per process.
    static const int initialised = mpg123_init();
    // Only the side effect of the initialiser matters; the stored value is never read.
    juce::ignoreUnused(initialised);
}

// mpg123 reads through these instead of a file descriptor, so any juce::InputStream works.
mpg123_ssize_t readFromStream(void* stream, void* buffer, size_t numBytes)
{
    // InputStream::read takes an int count, so a request above the int range is capped and
    // answered with a short read.
    const auto count = (int) std::min<size_t>(numBytes, (size_t) std::numeric_limits<int>::max());
    const int numRead = static_cast<juce::InputStream*>(stream)->read(buffer, count);
    // A negative stream result becomes -1, the callback's error value; 0 passes through as end of
    // stream.
    return numRead < 0 ? -1 : (mpg123_ssize_t) numRead;
}

// Seek callback: turns whence and offset into an absolute position on the JUCE stream. It gives -1
// for an unknown whence, a negative base, a sum that would overflow, a target before the start or
// a refused setPosition. Example: SEEK_END with offset -128 on a 10000-byte stream targets 9872.
off_t seekInStream(void* handle, off_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*>(handle);
    juce::int64 base = 0;
    if (whence == SEEK_CUR)
        base = stream->getPosition();
    else if (whence == SEEK_END)
        base = stream->getTotalLength();
    else if (whence != SEEK_SET)
        return -1;
    // The overflow test is needed only for positive offsets, since a negative offset cannot push a
    // non-negative base past the maximum.
    if (base < 0 || (offset > 0 && base > std::numeric_limits<juce::int64>::max() - offset))
        return -1;
    const juce::int64 target = base + offset;
    if (target < 0 || ! stream->setPosition(target))
        return -1;
    // The stream's own position is returned rather than the requested target, so mpg123 sees where
    // reading will really continue.
    return (off_t) stream->getPosition();
}

// One mpg123 handle reading through the base class's input stream. The base AudioFormatReader owns
// that stream and deletes it.
class Mpg123Reader final : public juce::AudioFormatReader
{
public:
    explicit Mpg123Reader(juce::InputStream* stream) : juce::AudioFormatReader(stream, mp3FormatName) {}

    // This body runs before the base destructor deletes input, so the handle that reads through
    // the stream is gone before the stream.
    ~Mpg123Reader() override
    {
        if (handle != nullptr)
            mpg123_delete(handle);
    }

    // Finds the first audio frame and the exact length. False for anything that is not
    // MPEG audio with at least one sample.
    bool open()
    {
        initialiseLibraryOnce();
        int error = MPG123_OK;
        // A null decoder name lets the library choose its default decoder.
        handle = mpg123_new(nullptr, &error);
        if (handle == nullptr)
            return false;
        // No resynchronising across a stream that changes its format: the reader's rate
        // and channel count hold for the whole file.
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN, 0.0);

        // Clears every accepted output format, so only the float mono and stereo formats added
        // next can be chosen.
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t numRates = 0;
        // Each rate the library lists is allowed with float samples; opening fails if not one of
        // them was accepted.
        mpg123_rates(&rates, &numRates);
        bool anyFormat = false;
        for (size_t i = 0; i < numRates; ++i)
            anyFormat |= mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
        if (! anyFormat)
            return false;

        // The custom reader must be installed before mpg123_open_handle, which passes the stream
        // pointer to readFromStream and seekInStream as their first argument.
        if (mpg123_replace_reader_handle(handle, readFromStream, seekInStream, nullptr) != MPG123_OK
            || mpg123_open_handle(handle, input) != MPG123_OK)
            return false;

        // The format of the first frame is checked: only 1 or 2 channels of 32-bit float at a
        // positive rate are taken.
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0
            || (channels != 1 && channels != 2) || encoding != MPG123_ENC_FLOAT_32)
            return false;
        // Only that exact format stays accepted, matching the fixed sampleRate and numChannels set
        // below.
        mpg123_format_none(handle);
        if (mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return false;

        // Counting every frame gives the true length also for files whose header is
        // missing or wrong (cut short, VBR without a table), and the index for seeking.
        mpg123_scan(handle);
        // With gapless decoding on, the scanned length is the sample count without encoder delay
        // and padding. Zero or less is refused, and the seek back to 0 undoes the scan's advance.
        const off_t length = mpg123_length(handle);
        if (length <= 0 || mpg123_seek(handle, 0, SEEK_SET) < 0)
            return false;

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        lengthInSamples = (juce::int64) length;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        // One chunk of interleaved floats, zero-filled: for stereo, 4096 × 2 = 8192 floats.
        interleaved.allocate((size_t) (kChunkFrames * channels), true);
        return true;
    }

    // JUCE's helper zeroes the part of the request past lengthInSamples and shrinks numSamples to
    // the part inside the file; the remainder is decoded chunk by chunk.
    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength(destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                          numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;
        // A start before the file gives silence and failure.
        if (startSampleInFile < 0)
        {
            clear(destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
            return false;
        }

        // Consecutive block reads start where the last one ended and skip the seek. After a failed
        // seek decodePosition is -1, which no valid start equals, so the next call seeks again.
        if (startSampleInFile != decodePosition)
        {
            if (mpg123_seek(handle, (off_t) startSampleInFile, SEEK_SET) < 0)
            {
                decodePosition = -1;
                clear(destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                return false;
            }
            decodePosition = startSampleInFile;
        }

        // Bytes per interleaved frame, for example 2 × 4 = 8 for stereo.
        const int frameBytes = (int) (numChannels * sizeof(float));
        int emptyReads = 0;
        while (numSamples > 0)
        {
            // At most one chunk per mpg123_read, so the scratch buffer is never overrun.
            const int wanted = std::min(numSamples, kChunkFrames);
            size_t bytesDone = 0;
            const int result = mpg123_read(handle, interleaved.getData(), (size_t) (wanted * frameBytes), &bytesDone);
            // Only whole frames are copied out; the count is capped at what was asked.
            const int framesDone = std::min(wanted, (int) (bytesDone / (size_t) frameBytes));
            copyOut(destChannels, numDestChannels, startOffsetInDestBuffer, framesDone);
            startOffsetInDestBuffer += framesDone;
            numSamples -= framesDone;
            decodePosition += framesDone;

            // MPG123_NEW_FORMAT still counts as more data to come.
            const bool more = result == MPG123_OK || result == MPG123_NEW_FORMAT;
            // More than two reads in a row that give no frames end the loop. A decoder that keeps
            // answering OK without output therefore cannot spin forever.
            emptyReads = framesDone > 0 ? 0 : emptyReads + 1;
            if (! more || emptyReads > 2)
            {
                // A damaged or shorter stream than its header promised: silence after it.
                clear(destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                // Reaching the stream's end counts as success; an error or the empty-read limit
                // reports failure.
                return result == MPG123_DONE;
            }
        }
        return true;
    }

private:
    static constexpr int kChunkFrames = 4096;

    // De-interleaves numFrames frames from the scratch buffer into JUCE's destination pointers,
    // which are used as float arrays starting at offset. Null channels are skipped, and channels
    // beyond the file's count get zeros. Example: for stereo, frame i of channel 1 is source[2i +
    // 1].
    void copyOut(int* const* destChannels, int numDestChannels, int offset, int numFrames) const
    {
        const float* source = interleaved.getData();
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            auto* dest = reinterpret_cast<float*>(destChannels[ch]);
            if (dest == nullptr)
                continue;
            dest += offset;
            if (ch >= (int) numChannels)
            {
                std::fill(dest, dest + numFrames, 0.0f);
                continue;
            }
            for (int i = 0; i < numFrames; ++i)
                dest[i] = source[(size_t) i * numChannels + (size_t) ch];
        }
    }

    // Zeroes numFrames samples in each non-null destination; integer 0 has the same bits as 0.0f.
    static void clear(int* const* destChannels, int numDestChannels, int offset, int numFrames)
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::fill(destChannels[ch] + offset, destChannels[ch] + offset + numFrames, 0);
    }

    mpg123_handle* handle = nullptr;
    juce::int64 decodePosition = 0; // the sample mpg123_read gives next; -1 after a failed seek
    juce::HeapBlock<float> interleaved;
};
}

// Registered under the shared name, with .mp3 as its only extension.
Mpg123AudioFormat::Mpg123AudioFormat() : juce::AudioFormat(mp3FormatName, ".mp3") {}
Mpg123AudioFormat::~Mpg123AudioFormat() = default;

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
}

juce::Array<int> Mpg123AudioFormat::getPossibleBitDepths()
{
    return {};
}

bool Mpg123AudioFormat::canDoStereo()
{
    return true;
}

bool Mpg123AudioFormat::canDoMono()
{
    return true;
}

bool Mpg123AudioFormat::isCompressed()
{
    return true;
}

// On success the returned reader owns sourceStream. On failure the unique_ptr deletes the reader,
// and with it the stream unless input was nulled first.
juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor(juce::InputStream* sourceStream,
                                                            bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    auto reader = std::make_unique<Mpg123Reader>(sourceStream);
    if (reader->open())
        return reader.release();
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr; // the caller keeps its stream
    return nullptr;
}

juce::AudioFormatWriter* Mpg123AudioFormat::createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                                            const juce::StringPairArray&, int)
{
    return nullptr;
}
