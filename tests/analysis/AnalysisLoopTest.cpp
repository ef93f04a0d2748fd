/*
 * Tests AnalysisLoop::pullWholeFile by pulling a chain whose root is a streaming file source, with
 * a recording stage added after it. The recorder counts prepare and release calls and keeps each
 * block's size and every first-channel sample, so the tests can check how a file is split into
 * blocks and that the samples arrive in order. The parameterised cases cover remainders, an empty
 * file and invalid sizes. The other tests check that a stop request ends the pull early, and that
 * progress is counted in 64 bits.
 */
#include "analysis/AnalysisLoop.h"
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/audio/StreamingFileAudioSource.h"
#include "controllable/lib/ForwardToFirstStrategy.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
// A chain stage that records what it is asked to do and the samples it sees.
class RecordingStage : public juce::AudioSource
{
public:
    // The tests expect exactly one prepare and one release per pull, even when the pull stops
    // early or never starts.
    void prepareToPlay(int, double) override { ++numPrepares; }
    void releaseResources() override { ++numReleases; }
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        // Reads from info.startSample onward, so the recording stays correct if the chain hands
        // over a buffer region that does not start at zero.
        blockSizes.push_back(info.numSamples);
        for (int i = 0; i < info.numSamples; ++i)
            firstChannel.push_back(info.buffer->getSample(0, info.startSample + i));
    }

    int numPrepares = 0;
    int numReleases = 0;
    std::vector<int> blockSizes;
    std::vector<float> firstChannel;
};

struct ChainWithRecorder
{
    explicit ChainWithRecorder(const juce::File& file)
        : chain(new tezControllableAudio::AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr)),
          fileSource(new tezControllableAudio::StreamingFileAudioSource())
    {
        chain->setRootSource(fileSource.get());
        chain->addSource(&recorder, false);
        // Setting this parameter to the full path is what points the file source at the test file.
        fileSource->getParameter("audioFileName")->getValue()->setString(file.getFullPathName());
    }

    // Declared before chain, so it is destroyed after the chain that holds a pointer to it.
    RecordingStage recorder;
    juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chain;
    juce::ReferenceCountedObjectPtr<tezControllableAudio::StreamingFileAudioSource> fileSource;
};

// A ramp stored as 16-bit WAV: sample i of channel 0 is (i % 1000) / 2000.
TestAudioFiles::Signal ramp(juce::int64 numFrames)
{
    // Channel 1 is channel 0 negated; each channel repeats every 1000 frames.
    return TestAudioFiles::makeSignal(2, numFrames, [](int ch, juce::int64 frame) {
        return (float) (frame % 1000) / 2000.0f * (ch == 0 ? 1.0f : -1.0f);
    });
}
}

// expectedBlocks lists the sample count of each getNextAudioBlock call, in order.
struct BlockCase
{
    juce::int64 numFrames;
    int blockSize;
    std::vector<int> expectedBlocks;
};

class AnalysisLoopBlocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(AnalysisLoopBlocks, PullsTheWholeFileInBlocksWithTheRemainderLast)
{
    const auto& param = GetParam();
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("ramp.wav");
    const auto signal = ramp(param.numFrames);
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, signal, 44100.0, 16));
    ChainWithRecorder setup(file);

    std::vector<double> progress;
    // The stop callback always answers false, so only the file's length ends the loop; each
    // progress fraction is collected.
    const bool finished = AnalysisLoop::pullWholeFile(
        *setup.chain, param.numFrames, 44100.0, 2, param.blockSize, [] { return false; },
        [&](double fraction) { progress.push_back(fraction); });

    EXPECT_TRUE(finished);
    EXPECT_EQ(setup.recorder.blockSizes, param.expectedBlocks);
    EXPECT_EQ(setup.recorder.numPrepares, 1);
    EXPECT_EQ(setup.recorder.numReleases, 1);
    // One progress report per block. For 1000 frames in blocks of 512 the reports are 512/1000 =
    // 0.512 and then 1.0.
    ASSERT_EQ(progress.size(), param.expectedBlocks.size());
    if (! progress.empty())
    {
        EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    }
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);

    // The stage sees the file's own samples, in order (16 bit: within half a step).
    ASSERT_EQ(setup.recorder.firstChannel.size(), (size_t) param.numFrames);
    // A stride of 97 shares no factor with 512, so the checked samples fall at varying offsets
    // within the blocks.
    for (size_t i = 0; i < setup.recorder.firstChannel.size(); i += 97)
        ASSERT_NEAR(setup.recorder.firstChannel[i], signal[0][i], 1.0 / 32768.0) << "at sample " << i;
}

// 1000 leaves a short last block, 1024 gives no empty trailing block, 100 fits in one short block,
// and 0 pulls nothing yet still counts as finished.
INSTANTIATE_TEST_SUITE_P(Lengths, AnalysisLoopBlocks,
                         ::testing::Values(BlockCase { 1000, 512, { 512, 488 } }, BlockCase { 1024, 512, { 512, 512 } },
                                           BlockCase { 100, 512, { 100 } }, BlockCase { 0, 512, {} }));

// The stop callback is asked before each block; it answers true on its fourth call, so three
// blocks are pulled and progress stops at 1536/5000 = 0.3072.
TEST(AnalysisLoop, StopsAtABlockBoundaryAndStillReleasesTheChain)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("ramp.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, ramp(5000), 44100.0, 16));
    ChainWithRecorder setup(file);

    int asked = 0;
    double lastProgress = 0.0;
    const bool finished = AnalysisLoop::pullWholeFile(
        *setup.chain, 5000, 44100.0, 2, 512, [&] { return ++asked > 3; },
        [&](double fraction) { lastProgress = fraction; });

    EXPECT_FALSE(finished);
    EXPECT_EQ(setup.recorder.blockSizes.size(), 3u);
    EXPECT_LT(lastProgress, 1.0);
    EXPECT_EQ(setup.recorder.numReleases, 1);
}

struct InvalidSizeCase
{
    juce::int64 totalLength;
    int numChannels;
    int blockSize;
};

class AnalysisLoopInvalidSizes : public ::testing::TestWithParam<InvalidSizeCase>
{
};

// Both callbacks are null here, so pullWholeFile must accept a null stop callback and a null
// progress callback. Block sizes of zero or below, a negative length and zero channels each end
// the pull without a block, while the chain is still released.
TEST_P(AnalysisLoopInvalidSizes, EndsWithoutPullingAndReportsNotFinished)
{
    const auto& param = GetParam();
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("ramp.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, ramp(2000), 44100.0, 16));
    ChainWithRecorder setup(file);

    const bool finished = AnalysisLoop::pullWholeFile(*setup.chain, param.totalLength, 44100.0, param.numChannels,
                                                      param.blockSize, nullptr, nullptr);

    EXPECT_FALSE(finished);
    EXPECT_TRUE(setup.recorder.blockSizes.empty());
    EXPECT_EQ(setup.recorder.numReleases, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnalysisLoopInvalidSizes,
                         ::testing::Values(InvalidSizeCase { 2000, 2, 0 }, InvalidSizeCase { 2000, 2, -512 },
                                           InvalidSizeCase { -1, 2, 512 }, InvalidSizeCase { 2000, 0, 512 }));

TEST(AnalysisLoop, CountsBeyondThirtyTwoBitsWithoutOverflow)
{
    // A length past 2^31 samples must give a first progress step of blockSize / length,
    // not a negative or wrapped fraction. The file is short; only the first block counts.
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("ramp.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, ramp(2000), 44100.0, 16));
    ChainWithRecorder setup(file);

    // 2^33 = 8589934592 frames. The pull stops after two blocks, both within the 2000-frame file,
    // so the reports should be 512/2^33 and 1024/2^33.
    const juce::int64 hugeLength = (juce::int64) 1 << 33;
    std::vector<double> progress;
    int asked = 0;
    AnalysisLoop::pullWholeFile(
        *setup.chain, hugeLength, 44100.0, 2, 512, [&] { return ++asked > 2; },
        [&](double fraction) { progress.push_back(fraction); });

    ASSERT_EQ(progress.size(), 2u);
    EXPECT_DOUBLE_EQ(progress[0], 512.0 / (double) hugeLength);
    EXPECT_DOUBLE_EQ(progress[1], 1024.0 / (double) hugeLength);
}
