/*
 * Tests for an audio source that plays sample data held in memory, and for a subclass that loads
 * that data from a file named by a parameter. Data is set through replaceSampleData or
 * readFromFile and saved with writeToFile. getNextAudioBlock reads from nextReadPosition, which
 * advances with each block and wraps when looping is on. Samples are numbered so that each output
 * sample shows which input frame it came from.
 */
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/MemoryFileAudioSource.h"
#include "AudioStageSources.h"
#include "support/ControllableTestHelpers.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace tezControllableAudio;

namespace
{
// Sample k of channel c is 1000 * c + k + 1.
juce::AudioBuffer<float>* makeNumbered(int numChannels, int numSamples)
{
    auto* buffer = new juce::AudioBuffer<float>(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int k = 0; k < numSamples; ++k)
            buffer->setSample(channel, k, (float) (1000 * channel + k + 1));
    return buffer;
}

using MemoryPtr = juce::ReferenceCountedObjectPtr<MemoryAudioSource>;

juce::AudioBuffer<float> pullOne(MemoryAudioSource& source, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> out(numChannels, numSamples);
    // Clearing first makes any sample the source leaves unwritten read as 0.
    out.clear();
    juce::AudioSourceChannelInfo info(&out, 0, numSamples);
    source.getNextAudioBlock(info);
    return out;
}

struct CountingReplacements : MemoryFileAudioSource
{
    // Counts each replacement of the sample data, so a test can see how many loads took place.
    void onSampleDataReplaced() override { ++replacements; }
    int replacements = 0;
};
}

TEST(MemoryAudioSource, WithoutSamplesEveryBlockIsSilentAndListenersHearEachBlock)
{
    MemoryPtr source(new MemoryAudioSource());
    ControllableTest::CountingListener listener;
    auto* position = source->getParameter("nextReadPosition");
    position->addChangeListener(&listener, false);
    juce::AudioBuffer<float> out(2, 64);
    // A nonzero sample placed before the call shows that the source clears the block itself.
    out.setSample(0, 3, 9.0f);
    juce::AudioSourceChannelInfo info(out);
    source->getNextAudioBlock(info);
    source->getNextAudioBlock(info);
    EXPECT_TRUE(out.hasBeenCleared());
    EXPECT_EQ(source->getNextReadPosition(), 0);
    // With no data the position stays at 0, yet its listeners are notified once for each block.
    EXPECT_EQ(listener.count.load(), 2);
    position->removeChangeListener(&listener, false);
}

TEST(MemoryAudioSource, LoopingWrapsAroundTheEnd)
{
    MemoryPtr source(new MemoryAudioSource());
    source->replaceSampleData(makeNumbered(1, 1000), true);
    // From 900, the block reads the last 100 frames (values 901 to 1000) and then 156 frames from
    // the start, ending at position 156.
    source->setNextReadPosition(900);
    auto out = pullOne(*source, 2, 256);
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(out.getSample(channel, k), (float) ((900 + k) % 1000 + 1)) << k; // mono feeds both channels
    EXPECT_EQ(source->getNextReadPosition(), 156);
}

TEST(MemoryAudioSource, WithoutLoopingTheTailIsSilentAndPositionMovesOn)
{
    MemoryPtr source(new MemoryAudioSource());
    source->replaceSampleData(makeNumbered(2, 1000), true);
    source->getParameter("sourceLooping")->getValue()->setBool(false);
    source->setNextReadPosition(900);
    // Frames 900 to 999 fill the first 100 samples and the remaining 156 stay silent. The position
    // still advances by the full 256 to 1156, and further blocks stay silent while it keeps
    // moving.
    auto out = pullOne(*source, 2, 256);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(out.getSample(1, k), (float) (1000 + 900 + k + 1));
    EXPECT_EQ(out.getMagnitude(100, 156), 0.0f);
    EXPECT_EQ(source->getNextReadPosition(), 1156);
    out = pullOne(*source, 2, 100);
    EXPECT_EQ(out.getMagnitude(0, 100), 0.0f);
    EXPECT_EQ(source->getNextReadPosition(), 1256);
}

TEST(MemoryAudioSource, LoopsSeamlesslyInAChain)
{
    auto* memory = new MemoryAudioSource();
    memory->replaceSampleData(makeNumbered(2, 100), true);
    auto chain = AudioStageTest::makeChain(memory);
    // Blocks of 37 do not divide the 100-frame buffer, so wraps fall mid-block and the output must
    // still run on without a gap.
    auto out = AudioStageTest::pullInBlocks(*chain, 2, 1000, 37);
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 1000; ++k)
            ASSERT_EQ(out.getSample(channel, k), (float) (1000 * channel + k % 100 + 1)) << k;
}

TEST(MemoryAudioSource, ZeroLengthAndNegativePositionsPlaySilence)
{
    MemoryPtr source(new MemoryAudioSource());
    // Looping over an empty buffer must return a silent block.
    source->replaceSampleData(new juce::AudioBuffer<float>(1, 0), true);
    EXPECT_EQ(pullOne(*source, 1, 64).getMagnitude(0, 64), 0.0f); // looping over nothing ends

    source->replaceSampleData(makeNumbered(1, 100), true);
    source->getParameter("sourceLooping")->getValue()->setBool(false);
    // Starting at -10, the first 10 samples lie before the data and stay silent, sample 10 is
    // frame 0, and the position ends at -10 + 20 = 10.
    source->setNextReadPosition(-10);
    auto out = pullOne(*source, 1, 20);
    EXPECT_EQ(out.getMagnitude(0, 10), 0.0f);
    EXPECT_EQ(out.getSample(0, 10), 1.0f);
    EXPECT_EQ(source->getNextReadPosition(), 10);
}

TEST(MemoryAudioSource, CrossfadeResumesWhereFadeBegan)
{
    MemoryPtr source(new MemoryAudioSource());
    source->replaceSampleData(makeNumbered(1, 10000), true);
    source->setNextReadPosition(5000);
    // Reads made during the crossfade out do not keep their advance: after 1024 samples the
    // position returns to 5000, where the fade began.
    source->onBeginCrossfadeOut();
    pullOne(*source, 1, 512);
    pullOne(*source, 1, 512);
    source->onEndCrossfadeOut();
    EXPECT_EQ(source->getNextReadPosition(), 5000);
}

TEST(MemoryAudioSource, ReplacingRewindsAndPositionIsClampedToLength)
{
    MemoryPtr source(new MemoryAudioSource());
    source->replaceSampleData(makeNumbered(1, 300), true);
    auto* position = source->getParameter("nextReadPosition")->getValue();
    // 5000 is clamped to the 300-frame length, and replacing the data resets the position to 0.
    position->setInt(5000);
    EXPECT_EQ(position->getInt(), 300);
    source->replaceSampleData(makeNumbered(1, 50), true);
    EXPECT_EQ(position->getInt(), 0);
    EXPECT_EQ(source->getTotalLength(), 50);
}

TEST(MemoryAudioSource, ReadsFilesAndReportsFailures)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto wav = directory.getFile("tone.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(wav, TestAudioFiles::makeSine(2, 3000, 22050.0, 441.0, 0.5f), 22050.0));
    MemoryPtr source(new MemoryAudioSource());
    // Length and sample rate come from the file's 3000 frames at 22050 Hz.
    ASSERT_EQ(source->readFromFile(wav), MemoryAudioSource::readOk);
    EXPECT_EQ(source->getTotalLength(), 3000);
    EXPECT_EQ(source->getSampleRate(), 22050.0);

    // A missing file and a file in no audio format both give noReader, and a failed read keeps the
    // samples already loaded.
    EXPECT_EQ(source->readFromFile(directory.getFile("missing.wav")), MemoryAudioSource::noReader);
    const auto text = directory.getFile("notes.txt");
    text.replaceWithText("not audio");
    EXPECT_EQ(source->readFromFile(text.getFullPathName()), MemoryAudioSource::noReader);
    EXPECT_EQ(source->getTotalLength(), 3000); // the old samples stay
}

TEST(MemoryAudioSource, HeaderClaimingMoreThanTheFileHoldsIsRefusedBeforeAllocating)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto wav = directory.getFile("lying.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(wav, TestAudioFiles::makeSine(1, 1000, 44100.0, 441.0, 0.5f), 44100.0));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(wav.loadFileAsData(bytes));
    // Claim 0x7ffffff0 bytes of audio in the data chunk of a 2 kB file.
    auto* data = static_cast<char*>(bytes.getData());
    int dataAt = -1;
    // The search for the "data" chunk id starts after the 12-byte RIFF header; the chunk's size
    // field is the four bytes that follow the id.
    for (size_t at = 12; at + 8 <= bytes.getSize(); ++at)
        if (std::memcmp(data + at, "data", 4) == 0)
        {
            dataAt = (int) at;
            break;
        }
    ASSERT_GT(dataAt, 0);
    const juce::uint32 claimed = 0x7ffffff0u;
    std::memcpy(data + dataAt + 4, &claimed, 4);
    ASSERT_TRUE(wav.replaceWithData(bytes.getData(), bytes.getSize()));

    MemoryPtr source(new MemoryAudioSource());
    // The claimed size is more than the file holds, so the read fails with implausibleLength and
    // nothing is loaded.
    EXPECT_EQ(source->readFromFile(wav), MemoryAudioSource::implausibleLength);
    EXPECT_EQ(source->getTotalLength(), 0);
}

TEST(MemoryAudioSource, WriteToFileWritesAllSamplesAndReplacesTheFile)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto target = directory.getFile("out.wav");
    // The target already holds 50000 frames, so reading back exactly 1234 shows the whole file was
    // replaced.
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(target, TestAudioFiles::makeSine(2, 50000, 44100.0, 100.0, 0.9f), 44100.0));

    MemoryPtr source(new MemoryAudioSource());
    // With no data loaded, writeToFile returns 1; after data is loaded it returns 0.
    EXPECT_EQ(source->writeToFile(target.getFullPathName()), 1); // nothing to write
    auto* buffer = new juce::AudioBuffer<float>(2, 1234);
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 1234; ++k)
            buffer->setSample(channel, k, (float) std::sin(0.01 * k + channel) * 0.5f);
    source->replaceSampleData(buffer, true);
    ASSERT_EQ(source->writeToFile(target.getFullPathName()), 0);

    const auto written = TestAudioFiles::readWithJuce(target);
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[0].size(), 1234u);
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 1234; ++k)
            ASSERT_NEAR(written[(size_t) channel][(size_t) k], buffer->getSample(channel, k), 1.0 / 32768); // 16 bits
}

TEST(MemoryAudioSource, ReverseBufferReversesEveryChannel)
{
    std::unique_ptr<juce::AudioBuffer<float>> forward(makeNumbered(2, 5));
    std::unique_ptr<juce::AudioBuffer<float>> reversed(MemoryAudioSource::reverseBuffer(forward.get()));
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(reversed->getSample(channel, k), forward->getSample(channel, 4 - k));
    // The reversed copy must be marked as holding data, not as cleared.
    EXPECT_FALSE(reversed->hasBeenCleared());
}

TEST(MemoryFileAudioSource, LoadsAbsolutePathsOnceAndRefusesRelativeOnes)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto wav = directory.getFile("loop.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(wav, TestAudioFiles::makeSine(1, 777, 44100.0, 441.0, 0.5f), 44100.0));
    juce::ReferenceCountedObjectPtr<CountingReplacements> source(new CountingReplacements());
    auto* fileName = source->getParameter("fileName")->getValue();
    auto* loading = source->getParameter("loading")->getValue();

    // A relative name is refused: the parameter reads back empty and no load starts.
    fileName->setString("loop.wav");
    EXPECT_EQ(fileName->getString(), "");
    EXPECT_FALSE(loading->getBool());

    fileName->setString(wav.getFullPathName());
    // Setting the same absolute path twice loads the file only once.
    fileName->setString(wav.getFullPathName());
    EXPECT_EQ(source->replacements, 1);
    EXPECT_EQ(source->getTotalLength(), 777);
    EXPECT_EQ(source->getLoadedFileName(), wav.getFullPathName());

    // A path to a missing file clears the name but keeps the 777 frames loaded earlier, and
    // loading reads false.
    fileName->setString(directory.getFile("missing.wav").getFullPathName());
    EXPECT_EQ(fileName->getString(), "");
    EXPECT_EQ(source->getTotalLength(), 777);
    EXPECT_FALSE(loading->getBool());
}
