/*
 * Tests for the gain, balance and mute audio stages and for the decibel and time text converters.
 * Each stage is both an audio source and a controllable. Tests set a stage's named parameters,
 * push constant or generated blocks through getNextAudioBlock (directly or inside a chain) and
 * check the resulting samples. Gain and balance changes ramp toward their targets, and the
 * expected samples trace that ramp step by step.
 */
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/BalanceAudioSource.h"
#include "controllable/audio/DefaultTimeConverter.h"
#include "controllable/audio/GainAudioSource.h"
#include "controllable/audio/GainDbValueConverter.h"
#include "controllable/audio/MuteAudioSource.h"
#include "AudioStageSources.h"
#include "support/ControllableTestHelpers.h"

#include <gtest/gtest.h>

using namespace tezControllableAudio;

namespace
{
// Every sample on each channel equals value, so each output sample shows the applied gain
// directly.
juce::AudioBuffer<float> constantBlock(int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), value, numSamples);
    return buffer;
}

// Runs one block over the whole buffer.
void process(juce::AudioSource& source, juce::AudioBuffer<float>& buffer)
{
    juce::AudioSourceChannelInfo info(buffer);
    source.getNextAudioBlock(info);
}

// Returns the named parameter's value, or null when the controllable has no parameter of that
// name.
tezControllableAPI::ParameterValue* valueOf(tezControllableAPI::Controllable& controllable, const char* name)
{
    auto* parameter = controllable.getParameter(name);
    return parameter != nullptr ? parameter->getValue() : nullptr;
}
}

TEST(GainAudioSource, ParametersAndRangesAsDefined)
{
    juce::ReferenceCountedObjectPtr<GainAudioSource> gain(new GainAudioSource());
    juce::StringArray names;
    for (auto* parameter : gain->getParameters())
        names.add(parameter->getName());
    EXPECT_EQ(names,
              juce::StringArray({ "gain", "gainDb", "gainRamp", "detectClipping", "clipping", "clipReleaseSamples" }));

    // Gain is clamped to the range behind gainDb. 0 becomes 0.0001, which is 10^(-80/20), and 2.0
    // becomes 1.99526, which is 10^(6/20).
    auto* value = valueOf(*gain, "gain");
    value->setFloat(0.0);
    EXPECT_NEAR(value->getFloat(), 0.0001, 1e-9);
    value->setFloat(2.0);
    EXPECT_NEAR(value->getFloat(), 1.99526, 1e-5);
    EXPECT_NEAR(gain->getParameter("gainDb")->getMinValue()->getFloat(), -80.0, 1e-4);
    EXPECT_NEAR(gain->getParameter("gainDb")->getMaxValue()->getFloat(), 6.0, 1e-4);
}

TEST(GainAudioSource, DecibelViewReadsAndWritesGain)
{
    juce::ReferenceCountedObjectPtr<GainAudioSource> gain(new GainAudioSource());
    auto* decibels = valueOf(*gain, "gainDb");
    // -6 dB is 10^(-6/20), about 0.501. Writing the gainDb view sets gain, its text has one
    // decimal and a dB suffix, and "+3.5dB" parses back to 3.5.
    decibels->setFloat(-6.0);
    EXPECT_NEAR(valueOf(*gain, "gain")->getFloat(), 0.501, 1e-3);
    EXPECT_EQ(decibels->getString(), "-6.0dB");
    decibels->setString("+3.5dB");
    EXPECT_NEAR(decibels->getFloat(), 3.5, 1e-4);
    EXPECT_NEAR(valueOf(*gain, "gain")->getFloat(), std::pow(10.0, 3.5 / 20.0), 1e-4);
}

TEST(GainAudioSource, DefaultGainPassesBlockUnchanged)
{
    // With gain at its default, 1000 samples pulled in blocks of 300 must equal the generator's
    // output exactly.
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20));
    chain->addSource(new GainAudioSource(), true);
    auto out = AudioStageTest::pullInBlocks(*chain, 2, 1000, 300);
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 1000; ++k)
            ASSERT_EQ(out.getSample(channel, k), AudioStageTest::indexSignal(channel, k));
}

TEST(GainAudioSource, ChangeRampsOverRampLengthThenHoldsTarget)
{
    auto chain =
        AudioStageTest::makeChain(new AudioStageTest::GeneratorSource([](int, juce::int64) { return 1.0f; }, 1 << 20));
    chain->addSource(new GainAudioSource(), true);
    // Going from 1.0 to 0.5, the output falls by 0.01 per sample, so the ramp lasts 50 samples and
    // gain holds 0.5 from sample 50 on.
    chain->getControllable()->getParameter("gain")->getValue()->setFloat(0.5);

    auto out = AudioStageTest::pullInBlocks(*chain, 2, 1024, 512);
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int k = 0; k < 50; ++k)
            ASSERT_NEAR(out.getSample(channel, k), 1.0 - k * 0.01, 1e-6) << k; // JUCE's float ramp
        for (int k = 50; k < 1024; ++k)
            ASSERT_EQ(out.getSample(channel, k), 0.5f) << k;
    }
}

TEST(GainAudioSource, ShortBlocksApproachTargetGeometrically)
{
    juce::ReferenceCountedObjectPtr<GainAudioSource> gain(new GainAudioSource());
    // A 1000-sample ramp first steps (1.0 - 0.5) / 1000 = 0.0005 per sample, so gain is 0.95 after
    // 100 samples. The next block steps by the remaining 0.45 / 1000 and reaches 0.95 - 0.045 =
    // 0.905, so each block closes the same fraction of what is left.
    valueOf(*gain, "gainRamp")->setInt(1000);
    valueOf(*gain, "gain")->setFloat(0.5);
    auto block = constantBlock(1, 100, 1.0f);
    process(*gain, block);
    EXPECT_NEAR(gain->getCurrentGain(), 0.95, 1e-12);
    EXPECT_NEAR(block.getSample(0, 99), 1.0 - 99 * 0.0005, 1e-5); // JUCE sums the float step 99 times
    process(*gain, block);
    EXPECT_NEAR(gain->getCurrentGain(), 0.905, 1e-12);
}

TEST(GainAudioSource, EndOfCrossfadeAppliesTargetAtOnce)
{
    juce::ReferenceCountedObjectPtr<GainAudioSource> gain(new GainAudioSource());
    valueOf(*gain, "gain")->setFloat(0.25);
    // After a crossfade out ends, the next block applies the target gain from its first sample on
    // both channels, without ramping.
    gain->onEndCrossfadeOut();
    auto block = constantBlock(2, 64, 1.0f);
    process(*gain, block);
    EXPECT_EQ(block.getSample(0, 0), 0.25f);
    EXPECT_EQ(block.getSample(1, 63), 0.25f);
}

TEST(GainAudioSource, ClippingSetsAndReleasesAfterReleaseSamples)
{
    juce::ReferenceCountedObjectPtr<GainAudioSource> gain(new GainAudioSource());
    valueOf(*gain, "detectClipping")->setBool(true);
    valueOf(*gain, "gainRamp")->setInt(0);
    // Gain 1.5 on full-scale input exceeds 1.0 in every block, and with no ramp the very first
    // block already clips.
    valueOf(*gain, "gain")->setFloat(1.5);
    auto* clipping = gain->getParameter("clipping");
    ControllableTest::CountingListener listener;
    clipping->addChangeListener(&listener, false);

    auto fullScale = [&] {
        auto block = constantBlock(2, 512, 1.0f);
        process(*gain, block);
    };
    fullScale();
    EXPECT_TRUE(clipping->getValue()->getBool());
    EXPECT_EQ(listener.count.load(), 1);
    // 44100 release samples span 86 blocks of 512 and part of the 87th.
    for (int block = 1; block <= 86; ++block)
    {
        fullScale();
        ASSERT_TRUE(clipping->getValue()->getBool()) << block;
    }
    // Every block still clips, yet the flag clears once the release samples have passed, and the
    // following block sets it again. Each change notifies once: 1 after the first block, 2 on
    // release, 3 on the next clip.
    fullScale();
    EXPECT_FALSE(clipping->getValue()->getBool());
    EXPECT_EQ(listener.count.load(), 2);
    fullScale();
    EXPECT_TRUE(clipping->getValue()->getBool());
    EXPECT_EQ(listener.count.load(), 3);

    // Off while clipping: the countdown stops and "clipping" stays.
    valueOf(*gain, "detectClipping")->setBool(false);
    for (int block = 0; block < 100; ++block)
        fullScale();
    EXPECT_TRUE(clipping->getValue()->getBool());
    clipping->removeChangeListener(&listener, false);
}

TEST(BalanceAudioSource, LawAttenuatesOneSide)
{
    struct Case
    {
        double balance;
        float left;
        float right;
    };
    // Positive balance attenuates the left channel and negative balance the right, scaling that
    // side by 1 - |balance|. So 0.5 leaves left at 0.5, -0.25 leaves right at 0.75, -1 silences
    // right, and 0 leaves both channels whole.
    for (auto [balance, left, right] :
         { Case { -1.0, 1.0f, 0.0f }, Case { 0.5, 0.5f, 1.0f }, Case { -0.25, 1.0f, 0.75f }, Case { 0.0, 1.0f, 1.0f } })
    {
        juce::ReferenceCountedObjectPtr<BalanceAudioSource> source(new BalanceAudioSource());
        valueOf(*source, "balance")->setFloat(balance);
        auto block = constantBlock(2, 256, 1.0f);
        process(*source, block); // the first 50 samples ramp
        block = constantBlock(2, 256, 1.0f);
        process(*source, block);
        EXPECT_FLOAT_EQ(block.getSample(0, 10), left) << balance;
        EXPECT_FLOAT_EQ(block.getSample(1, 10), right) << balance;
    }
}

TEST(BalanceAudioSource, SideChangeAtSameAttenuationNeedsNoRamp)
{
    juce::ReferenceCountedObjectPtr<BalanceAudioSource> source(new BalanceAudioSource());
    // Left ramps down from 1.0 by 0.01 per sample, reaching 0.75 at sample 25, and holds 0.5 by
    // sample 100.
    valueOf(*source, "balance")->setFloat(0.5);
    auto block = constantBlock(2, 128, 1.0f);
    process(*source, block);
    EXPECT_FLOAT_EQ(block.getSample(0, 0), 1.0f);
    EXPECT_NEAR(block.getSample(0, 25), 1.0 - 25 * 0.01, 1e-6);
    EXPECT_FLOAT_EQ(block.getSample(0, 100), 0.5f);
    // Moving to -0.5 keeps the attenuation at 0.5 but puts it on the other side. The test expects
    // left back at 1.0 and right at 0.5 from the first sample, with no ramp.
    valueOf(*source, "balance")->setFloat(-0.5);
    block = constantBlock(2, 128, 1.0f);
    process(*source, block);
    EXPECT_FLOAT_EQ(block.getSample(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(block.getSample(1, 0), 0.5f);
}

TEST(MuteAudioSource, MutedWholeBufferIsMarkedClearAndLaterStagesSkipIt)
{
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20));
    // Mute sits before gain. The first block is unmuted, so sample 3 shows gain 0.5 three steps
    // into its 0.01-per-sample ramp.
    chain->addSource(new MuteAudioSource(), true);
    chain->addSource(new GainAudioSource(), true);
    chain->getControllable()->getParameter("gain")->getValue()->setFloat(0.5);
    juce::AudioBuffer<float> block(2, 64);
    juce::AudioSourceChannelInfo info(block);
    chain->getNextAudioBlock(info);
    EXPECT_NEAR(block.getSample(0, 3), 4.0 * (1.0 - 3 * 0.01), 1e-5); // unmuted, gain ramping
    chain->getControllable()->getParameter("mute")->getValue()->setBool(true);
    // Once muted, the whole block comes out silent and marked as cleared, even though the gain
    // stage runs after mute.
    chain->getNextAudioBlock(info);
    EXPECT_TRUE(block.hasBeenCleared());
    EXPECT_EQ(block.getMagnitude(0, 64), 0.0f);
}

TEST(AudioValueConverters, DecibelAndTimeTexts)
{
    GainDbValueConverter decibels;
    DefaultTimeConverter time;
    // 12.4 and -80 are written without a decimal, while 6.0 and -6.02 keep one. Positive values
    // carry a plus sign; 0 does not.
    const std::pair<double, const char*> decibelCases[] = {
        { 6.0, "+6.0dB" }, { 0.0, "0.0dB" }, { -80.0, "-80dB" }, { 12.4, "+12dB" }, { -6.02, "-6.0dB" }
    };
    for (auto [number, text] : decibelCases)
    {
        juce::String out;
        decibels.convert(number, &out);
        EXPECT_EQ(out, text);
    }
    // Parsing accepts text both with a sign and dB suffix and without the suffix.
    double parsed = 0.0;
    decibels.convert(juce::String("+3.5dB"), &parsed);
    EXPECT_DOUBLE_EQ(parsed, 3.5);
    decibels.convert(juce::String("-12"), &parsed);
    EXPECT_DOUBLE_EQ(parsed, -12.0);

    // Minutes are right-aligned in three characters, followed by seconds and hundredths. 3.07
    // gives 03.06, so the hundredths are not rounded up, and 6000 seconds fills all three minute
    // places.
    const std::pair<double, const char*> timeCases[] = { { 75.5, "  1:15.50" },
                                                         { 3.07, "  0:03.06" },
                                                         { 0.0, "  0:00.00" },
                                                         { 3600.0, " 60:00.00" },
                                                         { 6000.0, "100:00.00" } };
    for (auto [seconds, text] : timeCases)
    {
        juce::String out;
        time.convert(seconds, &out);
        EXPECT_EQ(out, text);
    }
}
