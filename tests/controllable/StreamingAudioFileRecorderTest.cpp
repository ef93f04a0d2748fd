/*
 * Tests for `StreamingAudioFileRecorder` used as a stage in an `AudioSourceChain` fed by a
 * deterministic generator. Each test sets the chain's "outputFileName" parameter, pulls blocks
 * through the chain, and then reads the WAV back. Together they check that audio passes through
 * unchanged and that the file is sample-exact at 16, 24 and 32 bits. They also check that the file
 * appears only at releaseResources, that an existing file is kept unless "replaceExistingFile" is
 * set, and that nothing is written without a name or at an unsupported depth.
 */
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/StreamingAudioFileRecorder.h"
#include "AudioStageSources.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace tezControllableAudio;

namespace
{
// Multiples of 1/32768 survive 16 bits exactly.
float sixteenBitExact(int channel, juce::int64 k)
{
    // Gives an integer in -16384..16383 over 32768, so every sample lies in [-0.5, 0.5). For
    // example, channel 0 at k = 1 gives (37 - 16384) / 32768. k is non-negative, so the modulo
    // never goes negative.
    return (float) ((k * 37 + channel * 1001) % 32768 - 16384) / 32768.0f;
}

struct RecorderChain
{
    // Builds a chain from a generator of 1 << 20 frames and appends the recorder after it. It then
    // keeps the chain's "outputFileName" value so each test can choose the target file.
    explicit RecorderChain(int bitsPerSample)
        : chain(AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(sixteenBitExact, 1 << 20))),
          recorder(new StreamingAudioFileRecorder(bitsPerSample))
    {
        chain->addSource(recorder.get());
        fileName = chain->getControllable()->getParameter("outputFileName")->getValue();
    }

    // Plays numBlocks blocks of 2 channels and then releases the chain; the release is what closes
    // the recording and makes the file appear.
    juce::AudioBuffer<float> record(int numBlocks, int blockSize = 512)
    {
        chain->prepareToPlay(blockSize, 44100.0);
        auto out = AudioStageTest::pullInBlocks(*chain, 2, numBlocks * blockSize, blockSize);
        chain->releaseResources();
        return out;
    }

    juce::ReferenceCountedObjectPtr<AudioSourceChain> chain;
    juce::ReferenceCountedObjectPtr<StreamingAudioFileRecorder> recorder;
    tezControllableAPI::ParameterValue* fileName = nullptr;
};
}

// Three blocks of 512 give 1536 frames per channel. Because every generated value is a multiple of
// 1/32768, it must read back exactly at each depth.
TEST(StreamingAudioFileRecorder, WritesWavReadBackSampleExact)
{
    for (int bits : { 16, 24, 32 })
    {
        TestAudioFiles::TemporaryDirectory directory;
        RecorderChain fixture(bits);
        const auto target = directory.getFile("take.wav");
        fixture.fileName->setString(target.getFullPathName());
        auto passed = fixture.record(3);

        double sampleRate = 0.0;
        const auto written = TestAudioFiles::readWithJuce(target, &sampleRate);
        ASSERT_EQ(written.size(), 2u) << bits;
        ASSERT_EQ(written[0].size(), 1536u) << bits;
        EXPECT_EQ(sampleRate, 44100.0);
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < 1536; ++k)
            {
                ASSERT_EQ(passed.getSample(channel, k), sixteenBitExact(channel, k)); // passes through unchanged
                ASSERT_EQ(written[(size_t) channel][(size_t) k], sixteenBitExact(channel, k)) << bits << " bits, " << k;
            }
        // Exactly one file in the directory means the recording left no temporary file beside the
        // target.
        EXPECT_EQ(directory.getDirectory().getNumberOfChildFiles(juce::File::findFiles), 1); // no temporary left
    }
}

// A relative name is resolved against the working directory at recording time, and its upper-case
// extension is kept as given. The previous directory is restored straight after recording so that
// later tests are unaffected.
TEST(StreamingAudioFileRecorder, RelativeNameIsTakenInWorkingDirectoryAsGiven)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    directory.getDirectory().setAsCurrentWorkingDirectory();
    RecorderChain fixture(16);
    fixture.fileName->setString("take1.WAV");
    fixture.record(1);
    previous.setAsCurrentWorkingDirectory();
    EXPECT_TRUE(directory.getFile("take1.WAV").existsAsFile());
    EXPECT_EQ(fixture.recorder->getTargetFile(), directory.getFile("take1.WAV"));
}

TEST(StreamingAudioFileRecorder, ExistingFileIsReplacedOnlyWhenAsked)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto target = directory.getFile("keep.wav");
    target.replaceWithText("precious");
    RecorderChain fixture(16);
    fixture.fileName->setString(target.getFullPathName());
    // The replace parameter is still at its default here, so the existing text file must survive
    // the recording untouched.
    fixture.record(2);
    EXPECT_EQ(target.loadFileAsString(), "precious");

    fixture.chain->getControllable()->getParameter("replaceExistingFile")->getValue()->setBool(true);
    fixture.record(2);
    const auto written = TestAudioFiles::readWithJuce(target);
    ASSERT_EQ(written.size(), 2u);
    // The second take is 2 × 512 = 1024 frames; 2048 would mean it had been appended to something.
    EXPECT_EQ(written[0].size(), 1024u); // replaced, not appended to
}

// While blocks are still being pulled, the recorder reports that it is recording, yet no file
// exists at the target.
TEST(StreamingAudioFileRecorder, FileAppearsOnlyWhenRecordingStops)
{
    TestAudioFiles::TemporaryDirectory directory;
    RecorderChain fixture(16);
    const auto target = directory.getFile("late.wav");
    fixture.fileName->setString(target.getFullPathName());
    fixture.chain->prepareToPlay(512, 44100.0);
    AudioStageTest::pullInBlocks(*fixture.chain, 2, 1024, 512);
    EXPECT_TRUE(fixture.recorder->isRecording());
    EXPECT_FALSE(target.exists());
    fixture.chain->releaseResources();
    EXPECT_FALSE(fixture.recorder->isRecording());
    EXPECT_TRUE(target.existsAsFile());
}

// Without a file name, audio still passes through (frame 700 of channel 1 is unchanged) and the
// recorder never starts. A 12-bit depth leaves the directory empty.
TEST(StreamingAudioFileRecorder, NothingIsWrittenWithoutNameOrWithUnsupportedDepth)
{
    TestAudioFiles::TemporaryDirectory directory;
    RecorderChain unnamed(16);
    auto out = unnamed.record(2);
    EXPECT_EQ(out.getSample(1, 700), sixteenBitExact(1, 700));
    EXPECT_FALSE(unnamed.recorder->isRecording());

    RecorderChain oddDepth(12);
    oddDepth.fileName->setString(directory.getFile("odd.wav").getFullPathName());
    oddDepth.record(2);
    EXPECT_EQ(directory.getDirectory().getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST(StreamingAudioFileRecorder, MonoInputFillsMissingChannelsWithSilence)
{
    TestAudioFiles::TemporaryDirectory directory;
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(sixteenBitExact, 1 << 20));
    juce::ReferenceCountedObjectPtr<StreamingAudioFileRecorder> recorder(new StreamingAudioFileRecorder(16));
    chain->addSource(recorder.get());
    const auto target = directory.getFile("mono.wav");
    chain->getControllable()->getParameter("outputFileName")->getValue()->setString(target.getFullPathName());
    chain->prepareToPlay(256, 44100.0);
    // Pulls a single channel in blocks of 1000 after preparing for 256, so the recorder must
    // handle blocks larger than announced. The file still gets two channels: 2000 frames, with the
    // second channel all zero.
    AudioStageTest::pullInBlocks(*chain, 1, 2000, 1000); // blocks larger than prepared
    chain->releaseResources();
    const auto written = TestAudioFiles::readWithJuce(target);
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[0].size(), 2000u);
    for (int k = 0; k < 2000; ++k)
    {
        ASSERT_EQ(written[0][(size_t) k], sixteenBitExact(0, k));
        ASSERT_EQ(written[1][(size_t) k], 0.0f);
    }
}
