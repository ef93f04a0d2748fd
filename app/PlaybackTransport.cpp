/*
 * Two threads share this transport through atomics. The message thread posts changes: `playing`,
 * `seekRequest`, `resetRequest` and the source pointer. getNextAudioBlock takes these up at the
 * start of each block, renders, fades, publishes `position` and marks the end. `render` either
 * passes blocks straight through or resamples them in pieces, keeping source samples it has read
 * but not yet consumed at the front of `sourceBuffer` (`numPending` of them). The timer reports
 * the end, which the audio thread only flags, as a change message.
 */
#include "app/PlaybackTransport.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Blocks are cut into pieces of at most this many device samples.
constexpr int maxPiece = 1024;
}

PlaybackTransport::PlaybackTransport()
{
    startTimer(20);
}

PlaybackTransport::~PlaybackTransport()
{
    // The timer stops first so no announcement runs during teardown; setSource(nullptr) then waits
    // for the audio thread and releases the source if prepared.
    stopTimer();
    setSource(nullptr);
}

double PlaybackTransport::ratio() const
{
    const auto rate = sourceRate.load();
    // For example, a 44100 Hz file on a 48000 Hz device gives 0.91875. An unknown rate on either
    // side gives 1.0, which makes render pass blocks through unconverted.
    return rate > 0.0 && deviceRate > 0.0 ? rate / deviceRate : 1.0;
}

void PlaybackTransport::setSource(juce::PositionableAudioSource* newSource, int, juce::TimeSliceThread*,
                                  double sourceSampleRate, int)
{
    // A new source never plays until start(). The source is prepared for blockSize device samples
    // in its own rate plus 4, e.g. 1024 * 0.91875 → 941 + 4 = 945.
    playing = false;
    sourceRate = sourceSampleRate;
    // Ready before the audio thread can see it.
    if (newSource != nullptr && prepared && newSource != source.load())
        newSource->prepareToPlay(juce::roundToInt(blockSize * ratio()) + 4, deviceRate);
    finished = false;
    finishedUnannounced = false;
    position = 0;
    seekRequest = -1;
    // Set before the exchange, so the first block that sees the new source also drops the old
    // source's pending samples and interpolator state.
    resetRequest = true;
    auto* old = source.exchange(newSource);
    // The audio thread may still be reading the old source: wait until it has left. It
    // never waits for this thread.
    while (audioThreadInside.load())
        std::this_thread::yield();
    // Only a source this transport prepared, and not the one just installed, is released.
    if (old != nullptr && old != newSource && prepared)
        old->releaseResources();
}

void PlaybackTransport::start()
{
    if (source.load() == nullptr || playing.load())
        return;
    finished = false;
    playing = true;
    sendChangeMessage();
}

void PlaybackTransport::stop()
{
    // The exchange makes a second stop send no message.
    if (! playing.exchange(false))
        return;
    sendChangeMessage();
}

void PlaybackTransport::setPosition(double seconds)
{
    const auto rate = sourceRate.load() > 0.0 ? sourceRate.load() : deviceRate;
    // Negative seconds clamp to 0; 1.5 s at 44100 Hz → sample 66150.
    setNextReadPosition((juce::int64) std::llround(juce::jmax(0.0, seconds) * rate));
}

double PlaybackTransport::getCurrentPosition() const
{
    const auto rate = sourceRate.load() > 0.0 ? sourceRate.load() : deviceRate;
    return rate > 0.0 ? (double) getNextReadPosition() / rate : 0.0;
}

double PlaybackTransport::getLengthInSeconds() const
{
    const auto rate = sourceRate.load() > 0.0 ? sourceRate.load() : deviceRate;
    return rate > 0.0 ? (double) getTotalLength() / rate : 0.0;
}

void PlaybackTransport::setNextReadPosition(juce::int64 newPosition)
{
    newPosition = juce::jmax((juce::int64) 0, newPosition);
    finished = false;
    position = newPosition;
    // `position` is set too, so a read before the audio thread takes the seek already shows the
    // target.
    seekRequest = newPosition;
}

juce::int64 PlaybackTransport::getNextReadPosition() const
{
    const auto request = seekRequest.load();
    // A seek not yet taken wins over the last played position.
    return request >= 0 ? request : position.load();
}

juce::int64 PlaybackTransport::getTotalLength() const
{
    auto* current = source.load();
    return current != nullptr ? current->getTotalLength() : 0;
}

bool PlaybackTransport::isLooping() const
{
    auto* current = source.load();
    return current != nullptr && current->isLooping();
}

void PlaybackTransport::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    deviceRate = sampleRate;
    // At least one full piece, so the source is prepared for a block no smaller than 1024 device
    // samples.
    blockSize = juce::jmax(samplesPerBlockExpected, maxPiece);
    // Room for one piece of source samples at the slowest conversion the program meets
    // (a 192 kHz file on an 8 kHz device) and what the interpolator leaves over.
    sourceBuffer.setSize(maxChannels, maxPiece * 24 + 16);
    scratch.setSize(1, maxPiece);
    prepared = true;
    resetRequest = true;
    if (auto* current = source.load())
        current->prepareToPlay(juce::roundToInt(blockSize * ratio()) + 4, sampleRate);
}

void PlaybackTransport::releaseResources()
{
    if (auto* current = source.load())
        current->releaseResources();
    prepared = false;
}

void PlaybackTransport::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // Raised before the source is loaded; setSource spins while this is true, so it cannot release
    // a source this call still reads.
    audioThreadInside = true;
    auto* current = source.load();
    if (resetRequest.exchange(false))
    {
        numPending = 0;
        wasPlaying = false;
        for (auto& interpolator : interpolators)
            interpolator.reset();
    }
    const auto request = seekRequest.exchange(-1);
    if (current != nullptr && request >= 0)
    {
        current->setNextReadPosition(request);
        numPending = 0;
        for (auto& interpolator : interpolators)
            interpolator.reset();
        // A jump while stopped starts silent: no fade-out of the place left.
        if (! playing.load())
            wasPlaying = false;
    }
    const bool play = playing.load();
    // Stopped with the fade-out already done: silence.
    if (current == nullptr || deviceRate <= 0.0 || (! play && ! wasPlaying))
    {
        info.clearActiveBufferRegion();
        audioThreadInside = false;
        return;
    }
    render(*current, info);
    // Fade in on a start, out on a stop, over this block.
    if (play != wasPlaying)
        for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
            info.buffer->applyGainRamp(channel, info.startSample, info.numSamples, play ? 0.0f : 1.0f,
                                       play ? 1.0f : 0.0f);
    // The next block compares against this to decide whether a fade is due.
    wasPlaying = play;

    // Samples in `sourceBuffer` were read but not heard: source at 10000 with 30 pending → 9970.
    const auto played = juce::jmax((juce::int64) 0, current->getNextReadPosition() - numPending);
    position = played;
    // Only a non-looping source that runs out while playing ends; the timer announces it.
    if (! current->isLooping() && played >= current->getTotalLength() && play)
    {
        playing = false;
        wasPlaying = false;
        finished = true;
        finishedUnannounced = true;
    }
    audioThreadInside = false;
}

void PlaybackTransport::render(juce::PositionableAudioSource& from, const juce::AudioSourceChannelInfo& info)
{
    const auto speed = ratio();
    const auto numOut = info.buffer->getNumChannels();
    if (std::abs(speed - 1.0) < 1.0e-9)
    {
        from.getNextAudioBlock(info);
        // A mono source fills only the first channel.
        return;
    }
    int done = 0;
    while (done < info.numSamples)
    {
        const auto piece = juce::jmin(maxPiece, info.numSamples - done);
        // Piece 1024 at ratio 0.91875 → ceil(940.8) + 2 = 943 source samples, capped at the
        // buffer's size.
        const auto needed = juce::jmin(sourceBuffer.getNumSamples(), (int) std::ceil(piece * speed) + 2);
        if (numPending < needed)
        {
            // Only the shortfall after the pending samples is read, into a cleared region, so
            // channels the source leaves untouched stay zero.
            juce::AudioSourceChannelInfo more(&sourceBuffer, numPending, needed - numPending);
            more.clearActiveBufferRegion();
            from.getNextAudioBlock(more);
            numPending = needed;
        }
        int used = 0;
        for (int channel = 0; channel < maxChannels; ++channel)
        {
            // Both interpolators move on together, whatever the device has.
            auto* out = channel < numOut ? info.buffer->getWritePointer(channel, info.startSample + done)
                                         : scratch.getWritePointer(0);
            // Each interpolator consumes the same count at the same speed, so the last channel's
            // count stands for both.
            used =
                interpolators[channel].process(speed, sourceBuffer.getReadPointer(channel), out, piece, numPending, 0);
        }
        // Device channels past the second get a copy of the second.
        for (int channel = maxChannels; channel < numOut; ++channel)
            info.buffer->copyFrom(channel, info.startSample + done, *info.buffer, maxChannels - 1,
                                  info.startSample + done, piece);
        used = juce::jlimit(0, numPending, used);
        for (int channel = 0; channel < maxChannels; ++channel)
        {
            auto* samples = sourceBuffer.getWritePointer(channel);
            // The unconsumed source samples move to the front for the next piece.
            std::memmove(samples, samples + used, sizeof(float) * (size_t) (numPending - used));
        }
        numPending -= used;
        done += piece;
    }
}

void PlaybackTransport::timerCallback()
{
    // The exchange announces each end once.
    if (finishedUnannounced.exchange(false))
        sendChangeMessage();
}
