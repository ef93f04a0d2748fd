/*
 * Plays a sample buffer held in memory. getNextAudioBlock walks the buffer under bufferLock,
 * writing the position parameter raw for each chunk and notifying listeners once per block.
 * swapBuffer is the one place that replaces buffer, length and position together, and it deletes
 * the old buffer outside the lock. readFromFile checks the header before it allocates and hands
 * the loaded buffer to swapBuffer. writeToFile copies under the lock and writes outside it. The
 * crossfade hooks save and restore the read position.
 */
#include "controllable/audio/MemoryAudioSource.h"
#include "controllable/api/ParameterType.h"
#include "controllable/audio/RawValueAccess.h"
#include "core/io/formats/ProgramAudioFormats.h"
#include <limits>

namespace tezControllableAudio
{
namespace
{
// Formats that store every sample at its bit depth, so the file must hold
// at least length * channels * bits / 8 bytes of audio.
bool isUncompressedPcm(const juce::AudioFormatReader& reader)
{
    // Matched by the start of the format name; every other format skips the file-size check in
    // readFromFile.
    return reader.getFormatName().startsWith("WAV") || reader.getFormatName().startsWith("AIFF");
}
}

MemoryAudioSource::MemoryAudioSource()
    : nextReadPosition(tezControllableAPI::ParameterType::INT->createParameter("nextReadPosition")),
      totalLength(tezControllableAPI::ParameterType::INT->createParameter("totalLength")),
      sourceLooping(tezControllableAPI::ParameterType::BOOL->createParameter("sourceLooping"))
{
    nextReadPosition.defaultValue = 0;
    nextReadPosition.minValue = 0;
    nextReadPosition.maxValue = totalLength.value;
    totalLength.defaultValue = 0;
    // Looping is on by default, so a fresh source wraps at the end of its samples.
    sourceLooping.defaultValue = true;
    addParameter(nextReadPosition.getParameterDef(), true);
    addParameter(totalLength.getParameterDef(), true);
    addParameter(sourceLooping.getParameterDef(), true);
}

// Only a buffer taken over through swapBuffer with takeOwnership set is deleted; a buffer the
// caller still owns is left alone.
MemoryAudioSource::~MemoryAudioSource()
{
    if (ownsSampleBuffer)
        delete sampleBuffer;
}

void MemoryAudioSource::setNextReadPosition(juce::int64 newPosition)
{
    // The position is stored as an int, so the 64-bit value is narrowed by the cast.
    writeRaw(nextReadPosition.rawValue, (int) newPosition);
}

juce::int64 MemoryAudioSource::getNextReadPosition() const
{
    return readRaw(nextReadPosition.rawValue);
}

juce::int64 MemoryAudioSource::getTotalLength() const
{
    return readRaw(totalLength.rawValue);
}

bool MemoryAudioSource::isLooping() const
{
    return readRaw(sourceLooping.rawValue);
}

void MemoryAudioSource::onBeginCrossfadeOut()
{
    // Remembers the position when a fade-out starts, so onEndCrossfadeOut can undo the samples the
    // fading tail consumed.
    savedReadPosition = readRaw(nextReadPosition.rawValue);
}

void MemoryAudioSource::onEndCrossfadeOut()
{
    writeRaw(nextReadPosition.rawValue, savedReadPosition);
}

void MemoryAudioSource::clearRegion(const juce::AudioSourceChannelInfo& info, int start, int numSamples)
{
    // AudioBuffer::clear leaves a buffer marked clear alone and marks it clear
    // when the region is the whole buffer.
    if (numSamples > 0)
        info.buffer->clear(start, numSamples);
}

void MemoryAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // The lock is held for the whole block, so the buffer cannot be swapped or deleted while it is
    // being copied.
    const juce::ScopedLock scopedLock(bufferLock);
    if (info.buffer != nullptr)
    {
        int remaining = info.numSamples;
        int out = info.startSample;
        const int length = sampleBuffer != nullptr ? sampleBuffer->getNumSamples() : 0;
        const int sourceChannels = sampleBuffer != nullptr ? sampleBuffer->getNumChannels() : 0;
        // Without samples (no buffer, no channels or no length) there is
        // nothing to loop over: the block is silent and the position moves on.
        if (length == 0 || sourceChannels == 0)
        {
            clearRegion(info, out, remaining);
            // With no buffer the position stays put; with an empty buffer it still advances by the
            // block length.
            if (sampleBuffer != nullptr)
                writeRaw(nextReadPosition.rawValue, readRaw(nextReadPosition.rawValue) + remaining);
            remaining = 0;
        }
        while (remaining > 0)
        {
            int position = readRaw(nextReadPosition.rawValue);
            const bool looping = readRaw(sourceLooping.rawValue);
            if (looping)
                position = ((position % length) + length) % length;
            else if (position < 0)
            {
                // Before the start: silence up to sample 0.
                const int silent = (int) juce::jmin((juce::int64) remaining, -(juce::int64) position);
                // With the position at -30 and 512 samples left, 30 samples are cleared, the
                // position becomes 0 and the next pass copies from sample 0.
                clearRegion(info, out, silent);
                writeRaw(nextReadPosition.rawValue, position + silent);
                remaining -= silent;
                out += silent;
                continue;
            }
            // Past the end without looping, length - position is negative and is clamped to 0, so
            // nothing is copied. When looping, the position is in range, so each pass copies at
            // least one sample.
            const int numToCopy = juce::jmin(remaining, juce::jmax(0, length - position));
            if (numToCopy > 0)
                for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
                    info.buffer->copyFrom(channel, out, *sampleBuffer, channel % sourceChannels, position, numToCopy);
            writeRaw(nextReadPosition.rawValue, position + numToCopy);
            remaining -= numToCopy;
            out += numToCopy;
            // When looping, the next pass wraps the position written above back into range and
            // goes on copying.
            if (looping)
                continue;
            if (remaining > 0)
            {
                // Without looping the tail is silence, and the position still advances by the
                // silent samples, so it can run past totalLength.
                clearRegion(info, out, remaining);
                writeRaw(nextReadPosition.rawValue, position + numToCopy + remaining);
            }
            break;
        }
    }
    // Listeners hear the position once per block, after all the raw writes; bufferLock is still
    // held here.
    nextReadPosition.getParameter()->informChangeListeners(true, false);
}

void MemoryAudioSource::replaceSampleData(juce::AudioBuffer<float>* buffer, bool deleteOld)
{
    // A caller that lets the source delete old buffers hands this one over too.
    swapBuffer(buffer, deleteOld, deleteOld);
}

void MemoryAudioSource::swapBuffer(juce::AudioBuffer<float>* buffer, bool deleteOld, bool takeOwnership)
{
    // The length and position change together with the pointer under one lock, so the audio thread
    // never sees a new buffer paired with the old length.
    juce::AudioBuffer<float>* previous = nullptr;
    bool previousOwned = false;
    {
        const juce::ScopedLock scopedLock(bufferLock);
        totalLength.setValue(buffer != nullptr ? buffer->getNumSamples() : 0);
        nextReadPosition.setValue(0);
        previous = sampleBuffer;
        previousOwned = ownsSampleBuffer;
        sampleBuffer = buffer;
        ownsSampleBuffer = takeOwnership;
    }
    // The old buffer is deleted after the lock is released, so the block callback never waits on a
    // deallocation. Passing the installed pointer again never deletes it.
    if (previous != buffer && (deleteOld || previousOwned))
        delete previous;
}

int MemoryAudioSource::readFromFile(const juce::String& path)
{
    return readFromFile(juce::File(path));
}

int MemoryAudioSource::readFromFile(const juce::File& file)
{
    juce::AudioFormatManager formats;
    ProgramAudioFormats::registerAll(formats, true);
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    // Each check returns before any state changes, so a failed read leaves the samples, length,
    // position and sample rate as they were.
    if (reader == nullptr)
        return noReader;
    if (reader->numChannels == 0)
        return noChannels;
    if (reader->lengthInSamples <= 0)
        return noSamples;
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        return tooManySamples;

    // The header's length is checked before it decides an allocation.
    const juce::int64 numSamples = reader->lengthInSamples;
    const juce::int64 numChannels = (juce::int64) reader->numChannels;
    // Example: ten minutes of stereo at 48 kHz is 28,800,000 samples × 2 channels × 4 bytes =
    // 230,400,000 bytes, which is under the limit.
    if (numSamples * numChannels * (juce::int64) sizeof(float) > maxSampleBytes)
        return implausibleLength;
    // For PCM the sample data alone needs length × channels × bytes per sample; 1000 stereo 16-bit
    // samples need 4000 bytes. Bit depths under 8 count as one byte.
    if (isUncompressedPcm(*reader)
        && numSamples * numChannels * juce::jmax(1, (int) reader->bitsPerSample / 8) > file.getSize())
        return implausibleLength;

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    // An allocation that still fails is reported as implausibleLength instead of letting the
    // exception escape.
    try
    {
        buffer = std::make_unique<juce::AudioBuffer<float>>((int) numChannels, (int) numSamples);
    }
    catch (const std::bad_alloc&)
    {
        return implausibleLength;
    }
    reader->read(buffer.get(), 0, (int) numSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    // The reader is destroyed before the swap, so the file is released once the new samples are in
    // place.
    reader.reset();
    // A buffer loaded from a file always becomes the source's own, and the previous buffer is
    // deleted.
    swapBuffer(buffer.release(), true, true);
    return readOk;
}

int MemoryAudioSource::writeToFile(const juce::String& path)
{
    // Copy under the lock, write outside it: the audio thread waits for a copy, not for the disk.
    juce::AudioBuffer<float> copy;
    {
        const juce::ScopedLock scopedLock(bufferLock);
        if (sampleBuffer == nullptr || sampleBuffer->getNumChannels() == 0)
            return 1;
        copy.makeCopyOf(*sampleBuffer);
    }
    const juce::File target(path);
    // The WAV goes to a temporary file, and the writer is destroyed at the end of the inner scope
    // before the target is replaced. A failure at any step leaves the target untouched.
    juce::TemporaryFile temporary(target);
    {
        std::unique_ptr<juce::OutputStream> stream(temporary.getFile().createOutputStream(16384));
        if (stream == nullptr)
            return 2;
        std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
            stream.get(), sampleRate, (unsigned int) copy.getNumChannels(), 16, {}, 0));
        if (writer == nullptr)
            return 2;
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer(copy, 0, copy.getNumSamples()))
            return 2;
    }
    return temporary.overwriteTargetFileWithTemporary() ? 0 : 2;
}

// Sample k of each channel takes source sample numSamples-1-k, so the samples a b c d become d c b
// a. The input buffer is neither changed in length nor deleted.
juce::AudioBuffer<float>* MemoryAudioSource::reverseBuffer(juce::AudioBuffer<float>* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    const int numChannels = buffer->getNumChannels();
    const int numSamples = buffer->getNumSamples();
    auto* reversed = new juce::AudioBuffer<float>(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* source = buffer->getReadPointer(channel);
        float* destination = reversed->getWritePointer(channel);
        for (int k = 0; k < numSamples; ++k)
            destination[k] = source[numSamples - 1 - k];
    }
    if (numChannels > 0 && numSamples > 0)
        buffer->getWritePointer(0); // marks the source not clear, as the reversed copy is
    return reversed;
}
}
