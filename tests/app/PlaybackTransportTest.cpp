/*
 * Tests PlaybackTransport by calling getNextAudioBlock directly, as an audio device would, with no
 * device open, in the order setSource, prepareToPlay, start. sine makes the input and frequencyOf
 * measures the pitch of the output. A juce::ChangeListener counts the transport's announcements,
 * and the test waits for them by pumping TestMessageLoop.
 */
#include "app/PlaybackTransport.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// A sine of `hz` at `rate`, `seconds` long, in both channels.
juce::AudioBuffer<float> sine(double hz, double rate, double seconds)
{
    juce::AudioBuffer<float> buffer(2, (int) (rate * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, (float) std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return buffer;
}

// Upward zero crossings per second of channel 0.
double frequencyOf(const juce::AudioBuffer<float>& buffer, double rate, int from)
{
    int crossings = 0;
    const auto* samples = buffer.getReadPointer(0);
    // Starting at from + 1 skips the first from samples, such as the 441-sample fade-in, and each
    // step from below zero to zero or above counts once.
    for (int i = from + 1; i < buffer.getNumSamples(); ++i)
        crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f ? 1 : 0;
    // Dividing by the span in seconds gives the frequency: a 441 Hz sine over 44100 − 441 samples
    // makes about 437 crossings, and 437 × 44100 / 43659 ≈ 441.
    return crossings * rate / (buffer.getNumSamples() - from);
}

juce::AudioBuffer<float> pull(PlaybackTransport& transport, int numBlocks, int blockSize = 441)
{
    juce::AudioBuffer<float> all(2, numBlocks * blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        // Each block lands at offset b * blockSize, so 100 blocks of 441 fill 44100 samples, one
        // second at 44.1 kHz.
        juce::AudioSourceChannelInfo info(&all, b * blockSize, blockSize);
        transport.getNextAudioBlock(info);
    }
    return all;
}

TEST(PlaybackTransport, PlaysAFileOfAnotherRateAtItsPitchAndPace)
{
    for (const double fileRate : { 48000.0, 22050.0, 44100.0 })
    {
        SCOPED_TRACE(fileRate);
        // At 48000 and 22050 Hz the file's rate differs from the device's 44100, and the pitch and
        // the position are still expected to follow the file's own time.
        auto audio = sine(441.0, fileRate, 2.0);
        juce::MemoryAudioSource memory(audio, false, false);
        PlaybackTransport transport;
        transport.setSource(&memory, 0, nullptr, fileRate, 2);
        transport.prepareToPlay(441, 44100.0);
        transport.start();
        const auto out = pull(transport, 100); // one second at the device's 44.1 kHz
        EXPECT_NEAR(frequencyOf(out, 44100.0, 441), 441.0, 3.0);
        EXPECT_NEAR(transport.getCurrentPosition(), 1.0, 0.002) << "a second of the file";
        EXPECT_GT(out.getMagnitude(0, 441, 44100 - 441), 0.95f);
        EXPECT_LT(out.getMagnitude(0, 0, 5), 0.2f) << "the start fades in";
    }
}

TEST(PlaybackTransport, StopPausesSeekMovesAndTheEndIsAnnounced)
{
    auto audio = sine(441.0, 44100.0, 0.5);
    juce::MemoryAudioSource memory(audio, false, false);
    PlaybackTransport transport;
    transport.setSource(&memory, 0, nullptr, 44100.0, 2);
    transport.prepareToPlay(441, 44100.0);
    int messages = 0;
    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter(int& c) : count(c) {}
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    } counter(messages);
    transport.addChangeListener(&counter);

    transport.start();
    pull(transport, 10);
    EXPECT_NEAR(transport.getCurrentPosition(), 0.1, 1.0e-6);
    transport.stop();
    const auto faded = pull(transport, 1);
    // Sample 440 ends the block pulled after stop, so the fade-out has brought it near zero.
    EXPECT_LT(std::abs(faded.getSample(0, 440)), 0.05f) << "the stop fades out";
    EXPECT_EQ(pull(transport, 1).getMagnitude(0, 441), 0.0f) << "then silence";
    const auto paused = transport.getCurrentPosition();
    pull(transport, 5);
    EXPECT_EQ(transport.getCurrentPosition(), paused) << "a stop keeps the place";

    transport.setPosition(0.3);
    EXPECT_DOUBLE_EQ(transport.getCurrentPosition(), 0.3) << "a seek shows at once";
    transport.start();
    TestMessageLoop::pump(50);
    const auto beforeTheEnd = messages;
    EXPECT_GT(beforeTheEnd, 0) << "start and stop are announced";
    // From 0.3 s in a 0.5 s file, the 30 blocks (0.3 s) pass the end after 20.
    pull(transport, 30);
    EXPECT_FALSE(transport.isPlaying()) << "the end stops playback";
    EXPECT_TRUE(transport.hasStreamFinished());
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return messages > beforeTheEnd; }, 2000)) << "the end is announced";
    transport.setPosition(0.0);
    EXPECT_FALSE(transport.hasStreamFinished());
    transport.removeChangeListener(&counter);
}
}
