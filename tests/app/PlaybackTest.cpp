// The playback chain without a window: files opened and refused, the transport's rules,
// the loop, the device callback, and taking it apart while a device plays.
#include "app/Playback.h"
#include "support/PacedNullDevice.h"
#include "support/TestAudioFiles.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

class PlaybackTest : public ::testing::Test
{
protected:
    juce::File writeTone(const juce::String& name, double seconds, double fileRate = rate, int numChannels = 2)
    {
        const auto file = directory.getFile(name);
        const auto signal =
            TestAudioFiles::makeSine(numChannels, (juce::int64)(seconds * fileRate), fileRate, 441.0, 0.5f);
        EXPECT_TRUE(TestAudioFiles::writeWavOrAiff(file, signal, fileRate));
        return file;
    }

    // One block as the device would ask for it, without a device.
    juce::AudioBuffer<float> pull(Playback& playback, int numSamples = 512)
    {
        juce::AudioBuffer<float> buffer(2, numSamples);
        juce::AudioSourceChannelInfo info(buffer);
        playback.getOutput().getNextAudioBlock(info);
        return buffer;
    }

    TestAudioFiles::TemporaryDirectory directory;
};

TEST_F(PlaybackTest, OpensWhatItCanReadAndRefusesTheRest)
{
    const auto text = directory.getFile("text.wav");
    text.replaceWithText("not audio");
    struct Case
    {
        juce::File file;
        bool opens;
        double rate;
        juce::int64 length;
    };
    const Case cases[] = {
        { writeTone("stereo.wav", 1.0, 48000.0), true, 48000.0, 48000 },
        { writeTone("mono.wav", 0.5, 22050.0, 1), true, 22050.0, 11025 },
        { directory.getFile("missing.wav"), false, 0.0, 0 },
        { text, false, 0.0, 0 },
    };
    Playback playback(Playback::Output::none);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        // Each open replaces what was there, loop and place included.
        playback.setLoop({ 0.1, 0.2 });
        playback.setPosition(0.3);
        EXPECT_EQ(playback.open(c.file), c.opens);
        EXPECT_EQ(playback.hasFile(), c.opens);
        EXPECT_EQ(playback.getSampleRate(), c.rate);
        EXPECT_EQ(playback.getLengthInSamples(), c.length);
        EXPECT_TRUE(playback.getLoop().isEmpty());
        EXPECT_EQ(playback.getPosition(), 0.0);
        playback.play();
        EXPECT_EQ(playback.isPlaying(), c.opens) << "nothing plays without a file";
        playback.pause();
    }
}

TEST_F(PlaybackTest, PlayPauseStopLoopAndTheEnd)
{
    Playback playback(Playback::Output::none);
    ASSERT_TRUE(playback.open(writeTone("second.wav", 1.0)));
    playback.getOutput().prepareToPlay(512, rate);

    playback.play();
    pull(playback);
    const auto played = pull(playback);
    EXPECT_GT(played.getMagnitude(0, 0, 512), 0.45f) << "the file's tone";
    EXPECT_NEAR(playback.getPosition(), 1024.0 / rate, 1.0e-9);

    // A pause holds the place: the next block fades out, then silence.
    playback.pause();
    pull(playback);
    const auto paused = playback.getPosition();
    EXPECT_EQ(pull(playback).getMagnitude(0, 512), 0.0f);
    EXPECT_EQ(playback.getPosition(), paused);

    // A loop keeps playback inside it; stop returns to its start.
    playback.setLoop({ 0.25, 0.5 });
    EXPECT_NEAR(playback.getLoop().getStart(), 0.25, 1.0 / rate);
    playback.setPosition(0.4);
    playback.play();
    for (int b = 0; b < 100; ++b)
    {
        pull(playback);
        ASSERT_GE(playback.getPosition(), 0.25 - 1.0e-9);
        ASSERT_LT(playback.getPosition(), 0.5);
    }
    playback.stop();
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_NEAR(playback.getPosition(), 0.25, 1.0 / rate);

    // Without the loop it plays to the end, and the next play starts over.
    playback.setLoop({});
    playback.play();
    for (int b = 0; b < 200 && playback.isPlaying(); ++b)
        pull(playback);
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_TRUE(playback.hasFinished());
    playback.play();
    EXPECT_EQ(playback.getPosition(), 0.0);
    EXPECT_TRUE(playback.isPlaying());
    playback.getOutput().releaseResources();
}

// The device callback writes the device's own channels: both stereo outputs, silence on
// a third, and channels the device left out are skipped.
TEST_F(PlaybackTest, TheDeviceCallbackFillsTheDevicesChannels)
{
    Playback playback(Playback::Output::none);
    ASSERT_TRUE(playback.open(writeTone("second.wav", 1.0)));
    auto& callback = playback.getDeviceCallback();
    std::unique_ptr<juce::AudioIODevice> device(PacedNullDeviceType().createDevice({}, {}));
    ASSERT_NE(device, nullptr);
    // As a device runs it: prepared, then blocks that never wait for the file.
    callback.audioDeviceAboutToStart(device.get());
    playback.play();
    juce::AudioBuffer<float> outputs(3, 512);
    float* channels[] = { outputs.getWritePointer(0), nullptr, outputs.getWritePointer(1), outputs.getWritePointer(2) };
    float loudest[3] = {};
    for (int b = 0; b < 60; ++b)
    {
        outputs.applyGain(0.0f);
        outputs.setSample(2, 0, 1.0f); // whatever the device had there is replaced
        callback.audioDeviceIOCallbackWithContext(nullptr, 0, channels, 4, 512, {});
        for (int channel = 0; channel < 3; ++channel)
            loudest[channel] = juce::jmax(loudest[channel], outputs.getMagnitude(channel, 0, 512));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(loudest[0], 0.45f);
    EXPECT_GT(loudest[1], 0.45f);
    EXPECT_EQ(loudest[2], 0.0f);
    EXPECT_GT(playback.getPosition(), 0.1);
    callback.audioDeviceStopped();
}

// On a device that plays in real time, files are opened one after another while it plays,
// and the whole chain is deleted while it plays: the device thread is never left inside
// a source that is gone (the sanitizers' builds check this run).
TEST_F(PlaybackTest, FilesChangeAndTheChainGoesWhileADevicePlays)
{
    const auto first = writeTone("first.wav", 2.0);
    const auto second = writeTone("second.wav", 2.0, 48000.0, 1);
    auto playback = std::make_unique<Playback>(Playback::Output::none);
    auto& devices = playback->getDeviceManager();
    devices.addAudioDeviceType(std::make_unique<PacedNullDeviceType>());
    devices.setCurrentAudioDeviceType(PacedNullDeviceType::typeName, true);
    ASSERT_NE(devices.getCurrentAudioDevice(), nullptr);

    for (int round = 0; round < 6; ++round)
    {
        ASSERT_TRUE(playback->open(round % 2 == 0 ? first : second));
        playback->setSpeed(round % 3 == 0 ? 1.0 : 0.75);
        playback->setSemitones(round % 2 == 0 ? 0 : 2);
        playback->setPosition(0.5);
        playback->play();
        ASSERT_TRUE(TestMessageLoop::pumpUntil([&] { return playback->getPosition() > 0.52; }, 5000))
            << "round " << round;
    }
    playback.reset();
}
}
