#include "app/ReadAheadAudioSource.h"

#include <chrono>
#include <thread>

namespace
{
// How long the reading thread sleeps with nothing to do; a request waits at most this long.
constexpr int idleWaitMs = 2;
// How long a consumer that is not a device waits for a block before it plays silence.
constexpr double offlineWaitSeconds = 5.0;
}

ReadAheadAudioSource::ReadAheadAudioSource(std::unique_ptr<juce::AudioFormatReader> fileReader, double readAheadSeconds)
    : juce::Thread("read-ahead"), reader(std::move(fileReader)),
      totalLength(reader != nullptr ? juce::jmax((juce::int64) 0, reader->lengthInSamples) : 0),
      fileRate(reader != nullptr ? reader->sampleRate : 0.0),
      numSlots(juce::jmax(4, (int) std::ceil(juce::jmax(1.0, fileRate) * readAheadSeconds / slotFrames))),
      samples((size_t) numChannels * (size_t) numSlots * slotFrames, 0.0f), slots((size_t) numSlots)
{
    if (reader != nullptr)
        startThread(juce::Thread::Priority::high);
}

ReadAheadAudioSource::~ReadAheadAudioSource()
{
    signalThreadShouldExit();
    notify();
    stopThread(10000);
}

void ReadAheadAudioSource::setLoopHint(juce::Range<juce::int64> range)
{
    // End first to zero, so the reading thread never sees a new start with an old end.
    loopEnd.store(0);
    if (range.isEmpty() || range.getStart() < 0)
    {
        loopStart.store(0);
        return;
    }
    loopStart.store(range.getStart());
    loopEnd.store(range.getEnd());
}

void ReadAheadAudioSource::run()
{
    while (! threadShouldExit())
    {
        const auto wanted = requestedGeneration.load(std::memory_order_acquire);
        if (wanted != generation)
        {
            generation = wanted;
            readPosition = requestedPosition.load(std::memory_order_acquire);
            readingNext.store(readPosition, std::memory_order_release);
            readingGeneration.store(generation, std::memory_order_release);
        }
        if (! readNextSlot())
            wait(idleWaitMs);
    }
}

bool ReadAheadAudioSource::readNextSlot()
{
    const auto numWritten = written.load(std::memory_order_relaxed);
    if (numWritten - consumed.load(std::memory_order_acquire) >= (juce::uint64) numSlots || readPosition >= totalLength)
        return false;

    auto numFrames = (int) juce::jmin((juce::int64) slotFrames, totalLength - readPosition);
    const auto end = loopEnd.load();
    const auto start = loopStart.load();
    // Only a read from inside the loop wraps, as in LoopingAudioSource.
    const bool inside = end > start && readPosition >= start && readPosition < end;
    if (inside)
        numFrames = (int) juce::jmin((juce::int64) numFrames, end - readPosition);

    const auto index = (int) (numWritten % (juce::uint64) numSlots);
    float* channels[numChannels] = { slotData(0, index), slotData(1, index) };
    juce::AudioBuffer<float> slotView(channels, numChannels, numFrames);
    reader->read(&slotView, 0, numFrames, readPosition, true, true);
    auto& slot = slots[(size_t) index];
    slot.start = readPosition;
    slot.numFrames = numFrames;
    slot.generation = generation;

    readPosition += numFrames;
    if (inside && readPosition >= end)
        readPosition = start;
    // A request that came in meanwhile makes this slot useless; the next round starts over.
    if (requestedGeneration.load(std::memory_order_acquire) != generation)
        return true;
    written.store(numWritten + 1, std::memory_order_release);
    readingNext.store(readPosition, std::memory_order_release);
    return true;
}

void ReadAheadAudioSource::request(juce::int64 position)
{
    const auto current = requestedGeneration.load(std::memory_order_relaxed);
    // Already on its way there: the reading thread took up the last request or will.
    if (requestedPosition.load(std::memory_order_relaxed) == position
        && readingGeneration.load(std::memory_order_acquire) != current)
        return;
    requestedPosition.store(position, std::memory_order_release);
    requestedGeneration.store(current + 1, std::memory_order_release);
    // Everything read so far is of no use now: its room goes back to the reading thread at
    // once, so it reads the new place even while playback is paused.
    consumed.store(written.load(std::memory_order_acquire), std::memory_order_release);
    frontOffset = 0;
}

void ReadAheadAudioSource::dropFront()
{
    consumed.store(consumed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    frontOffset = 0;
}

void ReadAheadAudioSource::setNextReadPosition(juce::int64 newPosition)
{
    newPosition = juce::jmax((juce::int64) 0, newPosition);
    if (newPosition == expected.load(std::memory_order_relaxed))
        return;
    expected.store(newPosition, std::memory_order_relaxed);
    // The front slot, a loop's wrap foreseen by the read-ahead, or the place the reading
    // thread is heading to: nothing to ask for. Anything else is asked for now.
    const auto wanted = requestedGeneration.load(std::memory_order_relaxed);
    const auto next = readingNext.load(std::memory_order_acquire);
    const auto readingWanted = readingGeneration.load(std::memory_order_acquire) == wanted;
    if (consumed.load(std::memory_order_relaxed) != written.load(std::memory_order_acquire))
    {
        const auto& front = slots[(size_t) (consumed.load(std::memory_order_relaxed) % (juce::uint64) numSlots)];
        if (front.generation == wanted && front.start == newPosition)
        {
            frontOffset = 0;
            return;
        }
    }
    else if (readingWanted && next == newPosition)
        return;
    request(newPosition);
}

bool ReadAheadAudioSource::waitForSlot()
{
    if (realTime.load())
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(offlineWaitSeconds);
    while (consumed.load(std::memory_order_relaxed) == written.load(std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() > until || ! isThreadRunning())
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void ReadAheadAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const auto numOut = juce::jmin(buffer.getNumChannels(), numChannels);
    for (int channel = numChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, info.startSample, info.numSamples);
    auto position = expected.load(std::memory_order_relaxed);
    int done = 0;
    while (done < info.numSamples)
    {
        const auto rest = info.numSamples - done;
        if (position >= totalLength)
        {
            // Past the end the reader gives zeros; so does this, and time moves on.
            buffer.clear(info.startSample + done, rest);
            position += rest;
            done = info.numSamples;
            break;
        }
        const auto wanted = requestedGeneration.load(std::memory_order_relaxed);
        // Read before the slot count: a slot published after this is seen below.
        const auto next = readingNext.load(std::memory_order_acquire);
        const auto readingWanted = readingGeneration.load(std::memory_order_acquire) == wanted;
        const auto front = consumed.load(std::memory_order_relaxed);
        if (front == written.load(std::memory_order_acquire))
        {
            if (! readingWanted || next != position)
                request(position);
            if (waitForSlot())
                continue;
            // Not ready: silence, and the position stays for the data to come.
            buffer.clear(info.startSample + done, rest);
            ++underruns;
            break;
        }
        const auto& slot = slots[(size_t) (front % (juce::uint64) numSlots)];
        if (slot.generation != wanted)
        {
            dropFront(); // read before the last request
            continue;
        }
        const auto at = slot.start + frontOffset;
        if (at != position)
        {
            if (position > slot.start && position < slot.start + slot.numFrames)
            {
                frontOffset = (int) (position - slot.start);
                continue;
            }
            // The read-ahead went elsewhere (a loop changed or was cleared): start over here.
            request(position);
            if (consumed.load(std::memory_order_relaxed) == front)
                dropFront();
            continue;
        }
        const auto count = juce::jmin(rest, slot.numFrames - frontOffset);
        const auto index = (int) (front % (juce::uint64) numSlots);
        for (int channel = 0; channel < numOut; ++channel)
            buffer.copyFrom(channel, info.startSample + done, slotData(channel, index) + frontOffset, count);
        done += count;
        position += count;
        frontOffset += count;
        if (frontOffset >= slot.numFrames)
            dropFront();
    }
    expected.store(position, std::memory_order_relaxed);
}
