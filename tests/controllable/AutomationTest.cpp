/*
 * Unit tests for the automation layer. Normalizers map parameter values to and from the host's
 * 0..1 range. BasicAutomationHandle picks a default normalizer by parameter kind and writes host
 * values back into its parameter. A logarithmic value modifier is also covered. Most checks build
 * a parameter with makeRanged, wrap it in a normalizer or handle, and compare the results with
 * worked values. Handles get a null processor, except in TalksToProcessor, where
 * RecordingProcessor logs the gesture and set calls that reach it.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/lib/AbstractParameter.h"
#include "controllable/lib/BasicAutomationHandle.h"
#include "controllable/lib/BoolAutomationNormalizer.h"
#include "controllable/lib/ChoiceAutomationNormalizer.h"
#include "controllable/lib/LinearAutomationNormalizer.h"
#include "controllable/lib/LogarithmicAutomationNormalizer.h"
#include "controllable/lib/LogarithmicValueModifier.h"
#include "controllable/lib/PowerFunctionNormalizer.h"
#include "controllable/lib/SqrtAutomationNormalizer.h"
#include "support/ControllableTestHelpers.h"
#include "RecordingProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace tezControllableAPI;
using namespace tezControllableLib;

namespace
{
// Sets the limits through the float setters even for INT parameters, so every ranged test takes
// the same path; the reference-counted Ptr keeps the parameter alive for the test.
ParameterDef::Ptr makeRanged(ParameterType* type, const char* name, double min, double max)
{
    ParameterDef::Ptr parameter(type->createParameter(name));
    parameter->getMinValue()->setFloat(min);
    parameter->getMaxValue()->setFloat(max);
    return parameter;
}

}

TEST(AutomationNormalizers, LinearSnapsToCentreWithinTolerance)
{
    // With a tolerance of 0.05 around the centre, 0.52 lies within 0.5 ± 0.05 and snaps to 5.0,
    // the midpoint of 0..10, while 0.56 lies outside and maps linearly to 5.6.
    LinearAutomationNormalizer normalizer(0.05f);
    EXPECT_DOUBLE_EQ(normalizer.denormalizeValue(0.52f, 0.0, 10.0), 5.0);
    EXPECT_NEAR(normalizer.denormalizeValue(0.56f, 0.0, 10.0), 5.6, 1e-6);
    // The range passed in is what counts: 7.5 in 5..10 is (7.5 - 5) / 5 = 0.5.
    EXPECT_FLOAT_EQ(normalizer.normalizeValue(7.5, 5.0, 10.0), 0.5f);
}

TEST(AutomationNormalizers, CurvesRoundTrip)
{
    // Each case pairs a normalizer with a value in 20..20000 and the normalized value expected for
    // it, checked in both directions.
    struct Case
    {
        const char* name;
        std::shared_ptr<AutomationNormalizer> normalizer;
        double value;
        float normalized;
    };
    // The logarithmic normalizer is given a parameter, so it gets one whose range matches the
    // 20..20000 passed below.
    auto frequency = makeRanged(ParameterType::FLOAT, "frequency", 20.0, 20000.0);
    // Worked values: 632.456 is the square root of 20 × 20000, the geometric midpoint, so the log
    // curve puts it at 0.5; a quarter of the span maps to 0.5 under a square root, and half the
    // span maps to 0.25 under power 2, since 0.5² = 0.25.
    const Case cases[] = {
        { "log", std::make_shared<LogarithmicAutomationNormalizer>(frequency.get(), 0.0f), 632.456, 0.5f },
        { "sqrt", std::make_shared<SqrtAutomationNormalizer>(), 20.0 + 19980.0 * 0.25, 0.5f },
        { "power 2", std::make_shared<PowerFunctionNormalizer>(2.0), 20.0 + 19980.0 * 0.5, 0.25f },
        { "bool", std::make_shared<BoolAutomationNormalizer>(), 1.0, 1.0f },
    };
    for (const auto& c : cases)
    {
        // float precision of the host value, scaled to the range
        EXPECT_NEAR(c.normalizer->normalizeValue(c.value, 20.0, 20000.0), c.normalized, 1e-5) << c.name;
        EXPECT_NEAR(c.normalizer->denormalizeValue(c.normalized, 20.0, 20000.0), c.value, c.value * 1e-5) << c.name;
    }
}

TEST(AutomationNormalizers, ChoiceUsesIndexOfMatchingOrLastLowerChoice)
{
    // Choices 1, 2 and 4 sit at indices 0, 1 and 2, so a choice normalizes to index / 2; the 0.0
    // range arguments play no part in the expected results.
    ParameterDef::Ptr parameter(ParameterType::FLOAT->createParameter("ratio"));
    for (double choice : { 1.0, 2.0, 4.0 })
        parameter->getChoices()->addFloat(choice);
    ChoiceAutomationNormalizer normalizer(parameter.get());
    EXPECT_FLOAT_EQ(normalizer.normalizeValue(2.0, 0.0, 0.0), 0.5f);
    // 2.000001 and 3.0 are not choices, yet both normalize like 2.0 to 0.5, because a value
    // between choices takes the index of the last lower one.
    EXPECT_FLOAT_EQ(normalizer.normalizeValue(2.000001, 0.0, 0.0), 0.5f);
    EXPECT_FLOAT_EQ(normalizer.normalizeValue(3.0, 0.0, 0.0), 0.5f);
    EXPECT_FLOAT_EQ(normalizer.normalizeValue(4.0, 0.0, 0.0), 1.0f);
    // The test expects -1 for a value that matches no choice.
    EXPECT_EQ(normalizer.findChoiceIndex(0.5), -1);
    // Denormalizing picks a choice by index: 0.9 × 2 = 1.8 leads to the last choice 4.0, and 0.2 ×
    // 2 = 0.4 leads to the first. 7.0, far above 1, still yields the last choice.
    EXPECT_DOUBLE_EQ(normalizer.denormalizeValue(0.9f, 0.0, 0.0), 4.0);
    EXPECT_DOUBLE_EQ(normalizer.denormalizeValue(0.2f, 0.0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(normalizer.denormalizeValue(7.0f, 0.0, 0.0), 4.0);
}

TEST(AutomationNormalizers, ChoiceWithSingleChoiceNormalizesToZero)
{
    ParameterDef::Ptr parameter(ParameterType::FLOAT->createParameter("single"));
    parameter->getChoices()->addFloat(3.0);
    ChoiceAutomationNormalizer normalizer(parameter.get());
    // With one choice the index span is zero, so the test expects 0.0 rather than a division by
    // zero; any input denormalizes to that single choice.
    EXPECT_EQ(normalizer.normalizeValue(3.0, 0.0, 0.0), 0.0f);
    EXPECT_DOUBLE_EQ(normalizer.denormalizeValue(0.7f, 0.0, 0.0), 3.0);
}

TEST(BasicAutomationHandle, DefaultNormalizerFollowsParameterKind)
{
    // A ranged float, a bool and an int with choices 1 and 3; each handle gets a null last
    // argument, so the handle chooses its own normalizer.
    auto gain = makeRanged(ParameterType::FLOAT, "gain", 0.0, 2.0);
    ParameterDef::Ptr mute(ParameterType::BOOL->createParameter("mute"));
    ParameterDef::Ptr mode(ParameterType::INT->createParameter("mode"));
    mode->getChoices()->addInt(1);
    mode->getChoices()->addInt(3);

    BasicAutomationHandle gainHandle(nullptr, 0, "", gain.get(), nullptr);
    BasicAutomationHandle muteHandle(nullptr, 1, "Mute!", mute.get(), nullptr);
    BasicAutomationHandle modeHandle(nullptr, 2, "", mode.get(), nullptr);
    EXPECT_NE(dynamic_cast<LinearAutomationNormalizer*>(gainHandle.getNormalizer()), nullptr);
    EXPECT_NE(dynamic_cast<BoolAutomationNormalizer*>(muteHandle.getNormalizer()), nullptr);
    EXPECT_NE(dynamic_cast<ChoiceAutomationNormalizer*>(modeHandle.getNormalizer()), nullptr);
    // An empty display name falls back to the parameter's name, while a given one is kept.
    EXPECT_EQ(gainHandle.getDisplayName(), "gain");
    EXPECT_EQ(muteHandle.getDisplayName(), "Mute!");
}

TEST(BasicAutomationHandle, HostWritesDenormalizeByParameterKind)
{
    // The INT range 0..10 turns 0.25 into 2.5 and 0.75 into 7.5 before rounding.
    auto level = makeRanged(ParameterType::INT, "level", 0.0, 10.0);
    BasicAutomationHandle levelHandle(nullptr, 0, "", level.get(), nullptr);
    levelHandle.setNormalizedValue(0.25f);
    EXPECT_EQ(level->getValue()->getInt(), 2); // 2.5 rounds to even
    levelHandle.setNormalizedValue(0.75f);
    EXPECT_EQ(level->getValue()->getInt(), 8); // 7.5 rounds to even

    ParameterDef::Ptr mute(ParameterType::BOOL->createParameter("mute"));
    BasicAutomationHandle muteHandle(nullptr, 0, "", mute.get(), nullptr);
    // A bool is true only above 0.5; exactly 0.5 reads as false.
    muteHandle.setNormalizedValue(0.51f);
    EXPECT_TRUE(mute->getValue()->getBool());
    muteHandle.setNormalizedValue(0.5f);
    EXPECT_FALSE(mute->getValue()->getBool());

    // 0.75 of -1..3 is -1 + 0.75 × 4 = 2.0. One host write must give exactly one change callback
    // and read back as 0.75. The default normalizes to 0.25, the position of 0.0 in -1..3.
    auto gain = makeRanged(ParameterType::FLOAT, "gain", -1.0, 3.0);
    BasicAutomationHandle gainHandle(nullptr, 0, "", gain.get(), nullptr);
    ControllableTest::CountingListener listener;
    gain->addChangeListener(&listener, false);
    gainHandle.setNormalizedValue(0.75f);
    EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 2.0);
    EXPECT_EQ(listener.count.load(), 1);
    EXPECT_FLOAT_EQ(gainHandle.getNormalizedValue(), 0.75f);
    EXPECT_FLOAT_EQ(gainHandle.getNormalizedDefaultValue(), 0.25f);
    gain->removeChangeListener(&listener, false);

    // A string has no numeric mapping, so a host write leaves its value untouched.
    ParameterDef::Ptr name(ParameterType::STRING->createParameter("name"));
    name->getValue()->setString("kept");
    BasicAutomationHandle nameHandle(nullptr, 0, "", name.get(), nullptr);
    nameHandle.setNormalizedValue(1.0f);
    EXPECT_EQ(name->getValue()->getString(), "kept");
}

TEST(BasicAutomationHandle, HostWriteDoesNotClamp)
{
    // Writing 1.5 into a 0..1 range stores 1.5, because out-of-range host values pass through.
    auto gain = makeRanged(ParameterType::FLOAT, "gain", 0.0, 1.0);
    BasicAutomationHandle handle(nullptr, 0, "", gain.get(), nullptr);
    handle.setNormalizedValue(1.5f);
    EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 1.5);
}

TEST(BasicAutomationHandle, TalksToProcessorByIndex)
{
    // RecordingProcessor logs each call as text with the handle's index. The handles use indices
    // 1, 2 and 0, which shows that the index, not the creation order, reaches the processor.
    AudioStageTest::RecordingProcessor processor;
    auto gain = makeRanged(ParameterType::FLOAT, "gain", 0.0, 4.0);
    auto steps = makeRanged(ParameterType::INT, "steps", 0.0, 8.0);
    ParameterDef::Ptr mute(ParameterType::BOOL->createParameter("mute"));
    BasicAutomationHandle gainHandle(&processor, 1, "", gain.get(), nullptr);
    BasicAutomationHandle stepsHandle(&processor, 2, "", steps.get(), nullptr);
    BasicAutomationHandle muteHandle(&processor, 0, "", mute.get(), nullptr);

    gainHandle.beginParameterChangeGesture();
    // 1.0 in 0..4 is sent as 0.25, between the begin and end entries of the gesture.
    gainHandle.setValueNotifyingHost(1.0);
    gainHandle.endParameterChangeGesture();
    stepsHandle.setValueNotifyingHost(2.4); // an int parameter rounds first
    // After rounding, 2 of 0..8 gives the 0.250 in the events, and true is sent as 1.000.
    muteHandle.setValueNotifyingHost(true);
    EXPECT_EQ(processor.events, juce::StringArray({ "begin 1", "set 1 0.250", "end 1", "set 2 0.250", "set 0 1.000" }));
}

TEST(BasicAutomationHandle, EnabledThroughParameterWithoutKeepingItAlive)
{
    // Counting AbstractParameter instances shows the handle does not keep its parameter alive,
    // because the count returns to its earlier value once gain leaves scope.
    const int before = AbstractParameter::getNumInstances();
    {
        auto gain = makeRanged(ParameterType::FLOAT, "gain", 0.0, 1.0);
        // enableAutomation returns the handle and stores it on the parameter; the handle points
        // back at the parameter and keeps the given display name.
        auto* handle = gain->enableAutomation(nullptr, 3, "Gain", nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(gain->getAutomationHandle(), handle);
        EXPECT_EQ(handle->getParameter(), gain.get());
        EXPECT_EQ(handle->getDisplayName(), "Gain");
        // Enabling again makes a new handle, here with an explicit normalizer, which replaces the
        // stored one.
        auto* second = gain->enableAutomation(nullptr, 4, "", new LinearAutomationNormalizer(0.0f));
        EXPECT_NE(second, handle);
        EXPECT_EQ(gain->getAutomationHandle(), second);
    }
    EXPECT_EQ(AbstractParameter::getNumInstances(), before);

    auto mute = ParameterDef::Ptr(ParameterType::BOOL->createParameter("mute"));
    // disableAutomation clears the stored handle.
    mute->enableAutomation(nullptr, 0, "", nullptr);
    mute->disableAutomation();
    EXPECT_EQ(mute->getAutomationHandle(), nullptr);
}

TEST(LogarithmicValueModifier, IntReadOfZeroHasTheSameFloorAsDouble)
{
    // Reading 0 through the int overload and the double overload must give the same floor, -320.
    LogarithmicValueModifier decibels(10.0, 20.0, 1.0);
    int dbInt = 0;
    double dbDouble = 0.0;
    decibels.modifyOnGet(nullptr, 0, &dbInt);
    decibels.modifyOnGet(nullptr, 0.0, &dbDouble);
    EXPECT_EQ(dbInt, -320);
    EXPECT_NEAR(dbDouble, -320.0, 1e-3);
}
