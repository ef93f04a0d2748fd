// Files far longer than any test can analyse, stored sparse (the header claims the
// length, the rest is a hole that reads as silence): the chain reports their full length
// in 64 bits and reads at any position, also beyond 2^31 samples, while the analysis
// itself is kept short.
#include "tests/robustness/CraftedAudioFiles.h"
#include "tests/robustness/RobustnessHelpers.h"

#include <gtest/gtest.h>

using namespace RobustnessHelpers;

namespace
{
struct PulledBlock
{
    juce::int64 positionAfter = 0;
    float peak = 0.0f;
};

// One block through the whole chain (file source and analysis stage), from position.
PulledBlock pullAt(LumoAudioChain& chain, juce::int64 position, int numSamples)
{
    chain.getPositionableRootSource()->setNextReadPosition(position);
    juce::AudioBuffer<float> buffer(chain.getNumChannels(), numSamples);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 1.0f, numSamples);
    juce::AudioSourceChannelInfo info(&buffer, 0, numSamples);
    chain.getAudioSource()->getNextAudioBlock(info);
    return { chain.getPositionableRootSource()->getNextReadPosition(), buffer.getMagnitude(0, numSamples) };
}
}

TEST(LongFiles, TwoHourWavReportsItsLengthAndAnalysesItsStart)
{
    // Four seconds of chords (C major, A minor), then silence to the end of two hours.
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("two hours.wav");
    const juce::int64 numFrames = 2LL * 3600 * 44100;
    const CraftedAudioFiles::WavFormat format { 2, 44100, 16, 1 };
    auto start = CraftedAudioFiles::makeWavHeader(format, (std::uint32_t)(numFrames * 4));
    const auto headerBytes = (std::int64_t) start.getSize();
    CraftedAudioFiles::appendPcm16(start, CraftedAudioFiles::chordSignal(2, 44100.0));
    if (! CraftedAudioFiles::writeSparse(file, start, headerBytes + numFrames * 4))
        GTEST_SKIP() << "no sparse files in " << folder.getDirectory().getFullPathName();

    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    ASSERT_EQ(chain->getNumChannels(), 2);
    EXPECT_EQ(chain->getTotalLength(), numFrames);

    const auto lastBlock = pullAt(*chain, numFrames - 512, 512);
    EXPECT_EQ(lastBlock.positionAfter, numFrames);
    EXPECT_EQ(lastBlock.peak, 0.0f);

    // The first ten seconds through both engines: the two chords, then no chord.
    const auto outcome = analyseWithChain(file, 10 * 44100);
    EXPECT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.hasChords) << outcome.errorText;
    EXPECT_TRUE(containsInOrder(outcome.labels, { "C:maj", "A:min", "N" })) << joined(outcome.labels);
    ASSERT_FALSE(outcome.labels.empty());
    EXPECT_EQ(outcome.labels.back(), "N") << joined(outcome.labels);
}

TEST(LongFiles, Rf64BeyondTwoToThe31SamplesIsReadAcrossTheIntLimit)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("very long.wav");
    const juce::int64 intLimit = 1LL << 31;
    const juce::int64 numFrames = intLimit + 100000;
    const CraftedAudioFiles::WavFormat format { 1, 8000, 8, 1 };
    const auto header = CraftedAudioFiles::makeRf64Header(format, (std::uint64_t) numFrames);
    if (! CraftedAudioFiles::writeSparse(file, header, (std::int64_t) header.getSize() + numFrames))
        GTEST_SKIP() << "no sparse files in " << folder.getDirectory().getFullPathName();

    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    ASSERT_EQ(chain->getNumChannels(), 1);
    EXPECT_EQ(chain->getTotalLength(), numFrames);

    // Across the limit and on: each pull continues where the last one ended. Unsigned
    // 8-bit silence is 0x80; a hole reads as 0x00, full scale negative.
    const auto across = pullAt(*chain, intLimit - 256, 512);
    EXPECT_EQ(across.positionAfter, intLimit + 256);
    EXPECT_GT(across.peak, 0.9f);
    juce::AudioBuffer<float> buffer(1, 512);
    juce::AudioSourceChannelInfo info(&buffer, 0, 512);
    chain->getAudioSource()->getNextAudioBlock(info);
    EXPECT_EQ(chain->getPositionableRootSource()->getNextReadPosition(), intLimit + 768);

    const auto end = pullAt(*chain, numFrames - 100, 512);
    EXPECT_EQ(end.positionAfter, numFrames + 412);
}
