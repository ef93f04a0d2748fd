/*
 * Checks that a metronome stage adds a 40-sample click on top of a constant input, at the sample
 * times a timing provider returns. The fixture builds a chain from a constant-level generator,
 * adds the metronome, and prepares it at 512 samples and 44100 Hz. Each test then pulls output in
 * blocks and finds where clicks start by looking for samples that leave the input level. The tests
 * also follow the click trigger and gain parameters. They check that a repeated time, or an event
 * queued twice, still gives a single click.
 */
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/MetronomeAudioSource.h"
#include "AudioStageSources.h"

#include <gtest/gtest.h>

using namespace tezControllableAudio;

namespace
{
// A click every `period` samples; a period of 0 keeps the time (no next click).
struct EveryNSamples : MetronomeTimingProvider
{
    explicit EveryNSamples(double clickPeriod, double firstClick = 0.0) : period(clickPeriod), first(firstClick) {}
    double getNextClickTime(double time) override
    {
        // A zero period always returns the first time, so every query after the first click gets a
        // time already played.
        if (period == 0.0)
            return first;
        // With first 500 and period 1000, a query at 0 returns 500 and a query at 500 returns
        // 1500.
        return time < first ? first : time + period;
    }
    double period;
    double first;
};

float clickSample(int k)
{
    // The expected click shape is a square wave with 10-sample halves: k 0..9 gives -1, 10..19
    // gives +1, 20..29 gives -1, and so on.
    return (k / 10) % 2 == 0 ? -1.0f : 1.0f;
}

struct MetronomeChain
{
    // clickStarts compares output against inputLevel, so both must use the same value; the
    // generator's 1 << 20 samples outlast every pull here.
    MetronomeChain(MetronomeTimingProvider* provider, float inputLevel = 0.25f)
        : chain(AudioStageTest::makeChain(
            new AudioStageTest::GeneratorSource([inputLevel](int, juce::int64) { return inputLevel; }, 1 << 20))),
          metronome(new MetronomeAudioSource(provider))
    {
        chain->addSource(metronome.get());
        // The chain must be prepared before any block is pulled.
        chain->prepareToPlay(512, 44100.0);
    }

    juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chain;
    // The fixture keeps its own reference to the metronome so tests can query its click event
    // directly.
    juce::ReferenceCountedObjectPtr<MetronomeAudioSource> metronome;
};

// The samples at which a click of 40 samples starts, found from the output.
std::vector<int> clickStarts(const juce::AudioBuffer<float>& out, float inputLevel)
{
    std::vector<int> starts;
    for (int k = 0; k < out.getNumSamples(); ++k)
        if (out.getSample(0, k) != inputLevel && (k == 0 || out.getSample(0, k - 1) == inputLevel))
            starts.push_back(k);
    return starts;
}
}

class MetronomeClicksOnExactSamples : public ::testing::TestWithParam<int>
{
};

TEST_P(MetronomeClicksOnExactSamples, ClicksStartAtScheduledSamplesInAnyBlockSize)
{
    // Clicks fall at 500, 1500, 2500 and 3500; the last one ends at 3540, inside the 3600 pulled
    // samples.
    MetronomeChain fixture(new EveryNSamples(1000.0, 500.0));
    auto out = AudioStageTest::pullInBlocks(*fixture.chain, 2, 3600, GetParam());
    for (int clickStart : { 500, 1500, 2500, 3500 })
        for (int channel = 0; channel < 2; ++channel)
            for (int k = 0; k < 40; ++k)
                ASSERT_EQ(out.getSample(channel, clickStart + k), 0.25f + 0.5f * clickSample(k))
                    << "click at " << clickStart << " sample " << k;
    EXPECT_EQ(clickStarts(out, 0.25f), (std::vector<int> { 500, 1500, 2500, 3500 }));
    // The trigger is false again once the last click's 40 samples have played.
    EXPECT_FALSE(fixture.chain->getControllable()->getParameter("metronomeClickTrigger")->getValue()->getBool());
}

// 510 puts the click at 500 ten samples before a block's end.
INSTANTIATE_TEST_SUITE_P(BlockSizes, MetronomeClicksOnExactSamples, ::testing::Values(1, 7, 64, 510, 512, 4096));

TEST(MetronomeAudioSource, SameTimeFromProviderMeansOneClickOnly)
{
    MetronomeChain fixture(new EveryNSamples(0.0, 300.0));
    auto out = AudioStageTest::pullInBlocks(*fixture.chain, 1, 5000, 256);
    EXPECT_EQ(clickStarts(out, 0.25f), std::vector<int> { 300 });
    // The event reports the time of the one click it played.
    EXPECT_EQ(fixture.metronome->getClickEvent()->getDebugInfo(), "MetronomeEvent @ 300");
}

TEST(MetronomeAudioSource, EventQueuedTwiceStillClicksOncePerTime)
{
    MetronomeChain fixture(new EveryNSamples(1000.0, 100.0));
    fixture.chain->informThatInputChanged(nullptr); // the stage hears of a new input and queues again
    // Two events are now queued for the same click times.
    EXPECT_EQ(fixture.chain->getEventQueue()->getNumEvents(), 2);
    auto out = AudioStageTest::pullInBlocks(*fixture.chain, 1, 2200, 333);
    EXPECT_EQ(clickStarts(out, 0.25f), (std::vector<int> { 100, 1100, 2100 }));
    // The first click sample is 0.25 - 0.5 = -0.25; two summed clicks would give -0.75.
    EXPECT_EQ(out.getSample(0, 100), 0.25f - 0.5f); // one click, not two added
}

TEST(MetronomeAudioSource, ZeroGainLeavesStreamButTriggerStillCycles)
{
    MetronomeChain fixture(new EveryNSamples(1000.0, 100.0));
    auto* controllable = fixture.chain->getControllable();
    controllable->getParameter("metronomeClickGain")->getValue()->setFloat(0.0);
    auto* trigger = controllable->getParameter("metronomeClickTrigger")->getValue();
    // A click at 100 in a 120-sample pull plays samples 100..119, half of its 40.
    auto out = AudioStageTest::pullInBlocks(*fixture.chain, 1, 120, 120);
    EXPECT_TRUE(trigger->getBool()); // 20 of 40 click samples played
    EXPECT_TRUE(clickStarts(out, 0.25f).empty());
    // Twenty more samples finish the click at 140, so the trigger drops back.
    AudioStageTest::pullInBlocks(*fixture.chain, 1, 20, 20);
    EXPECT_FALSE(trigger->getBool());
}
