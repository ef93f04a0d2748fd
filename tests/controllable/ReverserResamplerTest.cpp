/*
 * Tests two chain stages. A reverser plays a 10000-sample index signal backwards block by block,
 * resumes forward play at its own read position, and applies seeks before the next block. A
 * resampler's ratio parameter has a linear view that is the base-32 logarithm of the ratio. The
 * resampler changes a sine tone's frequency by the ratio, plays from an input swapped in later,
 * and is silent with none. Frequencies are measured from interpolated rising zero crossings. Each
 * chain is prepared before it is pulled, and a parameter set before prepareToPlay is in effect for
 * the first pulled block.
 */
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/PositionableReverser.h"
#include "controllable/audio/Resampler.h"
#include "AudioStageSources.h"

#include <gtest/gtest.h>

using namespace tezControllableAudio;

namespace
{
struct ReverserChain
{
    // The generator gives each sample a value from its channel and index, so output can be checked
    // against the exact input index.
    ReverserChain()
        : chain(AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 10000))),
          reverser(new PositionableReverser())
    {
        chain->addSource(reverser.get());
        chain->prepareToPlay(512, 44100.0);
        reverse = chain->getControllable()->getParameter("reverse")->getValue();
    }

    juce::AudioBuffer<float> pull(int numSamples)
    {
        // Pulls exactly one block of the requested size on two channels.
        return AudioStageTest::pullInBlocks(*chain, 2, numSamples, numSamples);
    }

    juce::ReferenceCountedObjectPtr<AudioSourceChain> chain;
    juce::ReferenceCountedObjectPtr<PositionableReverser> reverser;
    tezControllableAPI::ParameterValue* reverse = nullptr;
};

// Frequency from the mean distance of rising zero crossings (interpolated).
double measureFrequency(const juce::AudioBuffer<float>& buffer, int from, int to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int k = from + 1; k < to; ++k)
    {
        const float a = buffer.getSample(0, k - 1), b = buffer.getSample(0, k);
        if (a < 0.0f && b >= 0.0f)
        {
            // Linear interpolation between the two samples: a = -0.2 and b = 0.6 put the crossing
            // at (k - 1) + 0.25.
            const double at = (k - 1) + (double) a / (double) (a - b);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            // The first crossing only marks the start; each later one adds a full period, so
            // frequency is rate × periods / span. Fewer than two crossings give 0.
            last = at;
        }
    }
    return crossings > 0 ? sampleRate * crossings / (last - first) : 0.0;
}
}

TEST(PositionableReverser, ReversePlaysInputBackwardsBlockByBlock)
{
    ReverserChain fixture;
    fixture.reverse->setBool(true);
    for (int block = 0; block < 2; ++block)
    {
        auto out = fixture.pull(512);
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < 512; ++k)
                ASSERT_EQ(out.getSample(channel, k), AudioStageTest::indexSignal(channel, 9999 - 512 * block - k))
                    << block << " " << k;
    }
    EXPECT_EQ(fixture.reverser->getNextReadPosition(), 1024);

    // Forward play resumes at the reverser's position.
    fixture.reverse->setBool(false);
    auto out = fixture.pull(100);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(out.getSample(0, k), AudioStageTest::indexSignal(0, 1024 + k));
}

TEST(PositionableReverser, SeekRepositionsInputBeforeNextBlockOnly)
{
    ReverserChain fixture;
    fixture.pull(64);
    fixture.reverser->setNextReadPosition(3000);
    auto out = fixture.pull(64);
    // The seek takes effect at the start of the next block, and the block after that continues at
    // 3064.
    EXPECT_EQ(out.getSample(0, 0), AudioStageTest::indexSignal(0, 3000));
    out = fixture.pull(64);
    EXPECT_EQ(out.getSample(0, 0), AudioStageTest::indexSignal(0, 3064));
    EXPECT_EQ(fixture.reverser->getTotalLength(), 10000);
}

TEST(PositionableReverser, WholeReversedStreamIsTheReversedInput)
{
    ReverserChain fixture;
    fixture.reverse->setBool(true);
    // 333 does not divide 10000, so the last block is a short one and the whole stream must still
    // line up.
    auto out = AudioStageTest::pullInBlocks(*fixture.chain, 1, 10000, 333);
    for (int k = 0; k < 10000; ++k)
        ASSERT_EQ(out.getSample(0, k), AudioStageTest::indexSignal(0, 9999 - k)) << k;
}

TEST(Resampler, LinearViewIsBase32LogarithmOfRatio)
{
    juce::ReferenceCountedObjectPtr<Resampler> resampler(new Resampler());
    auto* ratio = resampler->getParameter("resamplingRatio")->getValue();
    auto* linear = resampler->getParameter("resamplingLinear")->getValue();
    // The ratio parameter comes with 9 preset choices.
    EXPECT_EQ(resampler->getParameter("resamplingRatio")->getChoices()->getSize(), 9);
    linear->setFloat(0.5);
    // A linear 0.5 gives a ratio of 32^0.5, about 5.657.
    EXPECT_NEAR(ratio->getFloat(), std::sqrt(32.0), 1e-5); // 32^0.5 in single precision
    ratio->setFloat(4.0);
    // log32(4) = 2/5 = 0.4.
    EXPECT_NEAR(linear->getFloat(), 0.4, 1e-12);
    linear->setFloat(-3.0); // clamped to -1 in the view's units
    // The -3 becomes -1, giving a ratio of 32^-1 = 0.03125.
    EXPECT_NEAR(ratio->getFloat(), 0.03125, 1e-9);
    EXPECT_NEAR(resampler->getParameter("resamplingLinear")->getMaxValue()->getFloat(), 1.0, 1e-12);
}

class ResamplerKeepsPitch : public ::testing::TestWithParam<double>
{
};

TEST_P(ResamplerKeepsPitch, ToneFrequencyScalesWithRatio)
{
    const double ratio = GetParam();
    const double sampleRate = 44100.0, toneHz = 441.0;
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(
        [&](int, juce::int64 k) {
            return (float) std::sin(2.0 * juce::MathConstants<double>::pi * toneHz * (double) k / sampleRate);
        },
        1 << 22));
    chain->addSource(new Resampler());
    // The ratio is set before prepareToPlay, so it applies from the first block.
    chain->getControllable()->getParameter("resamplingRatio")->getValue()->setFloat(ratio);
    chain->prepareToPlay(512, sampleRate);
    auto out = AudioStageTest::pullInBlocks(*chain, 2, 44100, 512);
    // Skip the interpolator's run-in; 0.5 Hz is far below one cent at these pitches' spacing.
    EXPECT_NEAR(measureFrequency(out, 2000, 44100, sampleRate), toneHz * ratio, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ResamplerKeepsPitch, ::testing::Values(0.5, 1.0, 1.5, 2.0));

TEST(Resampler, PlaysReplacedInputAndIsSilentWithout)
{
    auto chain =
        AudioStageTest::makeChain(new AudioStageTest::GeneratorSource([](int, juce::int64) { return 0.5f; }, 1 << 20));
    juce::ReferenceCountedObjectPtr<Resampler> resampler(new Resampler());
    chain->addSource(resampler.get());
    chain->getControllable()->getParameter("resamplingRatio")->getValue()->setFloat(2.0);
    chain->prepareToPlay(256, 44100.0);
    AudioStageTest::pullInBlocks(*chain, 2, 256, 256); // the ratio reaches the resampling source

    juce::ReferenceCountedObjectPtr<AudioSourceChain> other(AudioStageTest::makeChain(
        new AudioStageTest::GeneratorSource([](int, juce::int64) { return -0.5f; }, 1 << 20)));
    // The resampler now reads from another chain whose samples are all -0.5, and it is prepared
    // again before pulling.
    resampler->onInputChanged(other.get(), nullptr, other->getRootProvider());
    resampler->prepareToPlay(256, 44100.0);
    auto out = AudioStageTest::pullInBlocks(*resampler, 2, 256, 256);
    // Sample 200 is read well after the start of the block.
    EXPECT_NEAR(out.getSample(0, 200), -0.5f, 1e-4);
    // With no input the resampler outputs exact silence.
    resampler->onInputChanged(nullptr, nullptr, nullptr);
    out = AudioStageTest::pullInBlocks(*resampler, 2, 64, 64);
    EXPECT_EQ(out.getMagnitude(0, 64), 0.0f);
}
