/*
 * Tests parameter values: how text and numbers convert to each parameter type, clamping to a
 * min/max range, notification only on a real change, and undefined values. It also covers choices
 * and the nearest choice, editing value lists, and copying parameters and lists. The last tests
 * cover converters and modifiers: seconds shown as minutes:seconds.milliseconds text, decibels
 * stored as linear gain, and seconds stored as samples at a sample rate read on every call. Most
 * cases are parameterized, with one struct per case feeding TestWithParam.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/FloatParameterValue.h"
#include "controllable/lib/LogarithmicValueModifier.h"
#include "controllable/lib/SamplesToSecondsModifier.h"
#include "controllable/lib/SecondsToTimeStringConverter.h"
#include "controllable/lib/ValueHoldingParameter.h"
#include "support/ControllableTestHelpers.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace tezControllableAPI;
using namespace tezControllableLib;
using ControllableTest::CountingStrategy;
using ControllableTest::newParameter;

namespace
{
// One table row per case: the parameter type, the text written with setString, and the text
// getString must return.
struct SetCase
{
    const char* description;
    ParameterType* type;
    juce::String input;    // set through setString
    juce::String expected; // read back with getString
};

class StringSetConvertsToNativeKind : public ::testing::TestWithParam<SetCase>
{
};

TEST_P(StringSetConvertsToNativeKind, ReadsBackConverted)
{
    const auto& c = GetParam();
    auto parameter = newParameter(c.type, "p");
    // setString reports success even for text the type can't read; "abc" for an int still returns
    // 0 and stores 0.
    EXPECT_EQ(parameter->getValue()->setString(c.input), 0);
    EXPECT_EQ(parameter->getValue()->getString(), c.expected) << c.description;
}

// Bool text accepts words in any case ("On", "YES") and the numbers 1 and 1.0, but "2" reads as
// false. Int text truncates "42.9" to 42, unlike setFloat, which rounds.
INSTANTIATE_TEST_SUITE_P(Kinds, StringSetConvertsToNativeKind,
                         ::testing::Values(SetCase { "bool On", ParameterType::BOOL, "On", "true" },
                                           SetCase { "bool YES", ParameterType::BOOL, "YES", "true" },
                                           SetCase { "bool 1.0", ParameterType::BOOL, "1.0", "true" },
                                           SetCase { "bool 1", ParameterType::BOOL, "1", "true" },
                                           SetCase { "bool 2 is not a true word", ParameterType::BOOL, "2", "false" },
                                           SetCase { "bool off", ParameterType::BOOL, "off", "false" },
                                           SetCase { "int from text with fraction", ParameterType::INT, "42.9", "42" },
                                           SetCase { "int from garbage", ParameterType::INT, "abc", "0" },
                                           SetCase { "float", ParameterType::FLOAT, "2.5", "2.5" },
                                           SetCase { "string keeps case", ParameterType::STRING, "Hello", "Hello" }));

struct IntFromDoubleCase
{
    double input;
    int expected;
};
class IntFromDoubleRoundsHalfToEven : public ::testing::TestWithParam<IntFromDoubleCase>
{
};

TEST_P(IntFromDoubleRoundsHalfToEven, Rounds)
{
    auto parameter = newParameter(ParameterType::INT, "n");
    EXPECT_EQ(parameter->getValue()->setFloat(GetParam().input), 0);
    EXPECT_EQ(parameter->getValue()->getInt(), GetParam().expected);
}

// Halves round to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 2.6 rounds to 3, 1e300 saturates
// at the int maximum, and NaN stores 0.
INSTANTIATE_TEST_SUITE_P(Values, IntFromDoubleRoundsHalfToEven,
                         ::testing::Values(IntFromDoubleCase { 2.5, 2 }, IntFromDoubleCase { 3.5, 4 },
                                           IntFromDoubleCase { -2.5, -2 }, IntFromDoubleCase { 2.6, 3 },
                                           IntFromDoubleCase { 1e300, std::numeric_limits<int>::max() },
                                           IntFromDoubleCase { std::nan(""), 0 }));

struct ClampCase
{
    const char* description;
    ParameterType* type;
    juce::String minimum, maximum, input, expected;
};

class SetClampsToDefinedRange : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(SetClampsToDefinedRange, StoresClamped)
{
    const auto& c = GetParam();
    auto parameter = newParameter(c.type, "p");
    // An empty minimum or maximum leaves that bound undefined; the "only a max" case shows that -7
    // is then not raised at all.
    if (c.minimum.isNotEmpty())
    {
        ASSERT_EQ(parameter->getMinValue()->setString(c.minimum), 0);
    }
    if (c.maximum.isNotEmpty())
    {
        ASSERT_EQ(parameter->getMaxValue()->setString(c.maximum), 0);
    }
    EXPECT_EQ(parameter->getValue()->setString(c.input), 0) << c.description;
    // Floats are compared as numbers, so how the stored value prints (for example 1e6) does not
    // matter.
    if (c.type->isFloat())
        EXPECT_DOUBLE_EQ(parameter->getValue()->getFloat(), c.expected.getDoubleValue()) << c.description;
    else
        EXPECT_EQ(parameter->getValue()->getString(), c.expected) << c.description;
}

// String bounds compare lexically: "zebra" sorts after "d" and becomes "d", and "apple" sorts
// before "b" and becomes "b".
INSTANTIATE_TEST_SUITE_P(
    Ranges, SetClampsToDefinedRange,
    ::testing::Values(ClampCase { "float above max", ParameterType::FLOAT, "0", "1", "1.5", "1" },
                      ClampCase { "float below min", ParameterType::FLOAT, "0", "1", "-3", "0" },
                      ClampCase { "float inside", ParameterType::FLOAT, "0", "1", "0.25", "0.25" },
                      ClampCase { "only a max", ParameterType::FLOAT, "", "1", "-7", "-7" },
                      ClampCase { "no range", ParameterType::FLOAT, "", "", "1e6", "1000000" },
                      ClampCase { "int above max", ParameterType::INT, "-5", "5", "9", "5" },
                      ClampCase { "string by lexical order", ParameterType::STRING, "b", "d", "zebra", "d" },
                      ClampCase { "string below", ParameterType::STRING, "b", "d", "apple", "b" }));

TEST(ParameterRange, MinimumAndMaximumThemselvesAreNotClamped)
{
    auto parameter = newParameter(ParameterType::FLOAT, "p");
    parameter->getMinValue()->setFloat(0.0);
    parameter->getMaxValue()->setFloat(1.0);
    // The bounds themselves accept values outside the old range, such as a maximum of 5 over the
    // range 0..1.
    EXPECT_EQ(parameter->getMaxValue()->setFloat(5.0), 0);
    EXPECT_DOUBLE_EQ(parameter->getMaxValue()->getFloat(), 5.0);
    EXPECT_EQ(parameter->getMinValue()->setFloat(-5.0), 0);
    EXPECT_DOUBLE_EQ(parameter->getMinValue()->getFloat(), -5.0);
}

TEST(ParameterConstruction, NewFloatParameterHoldsDefaultWithUndefinedRange)
{
    auto parameter = newParameter(ParameterType::FLOAT, "gain");
    // A new float has no range but does hold a value, which equals its default.
    EXPECT_TRUE(parameter->getMinValue()->isUndefined());
    EXPECT_TRUE(parameter->getMaxValue()->isUndefined());
    EXPECT_FALSE(parameter->getValue()->isUndefined());
    EXPECT_DOUBLE_EQ(parameter->getValue()->getFloat(), parameter->getDefaultValue()->getFloat());
    EXPECT_EQ(parameter->getValue()->getRole(), VALUE);
    EXPECT_EQ(parameter->getMinValue()->getRole(), MIN_VALUE);
}

TEST(ParameterConstruction, NewBoolParameterHasFalseTrueChoicesAndRange)
{
    // A bool starts with the choices false and true, the range false..true, and the value false at
    // choice index 0.
    auto parameter = newParameter(ParameterType::BOOL, "mute");
    auto* choices = parameter->getChoices();
    ASSERT_EQ(choices->getSize(), 2);
    EXPECT_FALSE(choices->getValue(0)->getBool());
    EXPECT_TRUE(choices->getValue(1)->getBool());
    EXPECT_FALSE(parameter->getMinValue()->isUndefined());
    EXPECT_FALSE(parameter->getMinValue()->getBool());
    EXPECT_TRUE(parameter->getMaxValue()->getBool());
    EXPECT_FALSE(parameter->getValue()->getBool());
    EXPECT_EQ(parameter->getValue()->getChoiceIndex(), 0);

    parameter->getValue()->setBool(true);
    EXPECT_EQ(parameter->getValue()->getChoiceIndex(), 1);
}

TEST(ParameterValueNotification, EqualValueDoesNotReachStrategyAndNewValueDoes)
{
    auto parameter = newParameter(ParameterType::FLOAT, "p");
    auto* strategy = new CountingStrategy();
    parameter->setUpdateStrategy(strategy);
    // Only a change reaches the strategy: setting 0.5 again, or "0.5" as text, leaves the count at
    // 1. Each NaN counts, bringing it to 3, and making the value undefined brings it to 4.
    parameter->getValue()->setFloat(0.5);
    EXPECT_EQ(strategy->count, 1);
    parameter->getValue()->setFloat(0.5);
    EXPECT_EQ(strategy->count, 1);
    parameter->getValue()->setString("0.5");
    EXPECT_EQ(strategy->count, 1);
    parameter->getValue()->setFloat(std::nan(""));
    parameter->getValue()->setFloat(std::nan(""));
    EXPECT_EQ(strategy->count, 3) << "NaN never equals the previous value";
    parameter->getValue()->setUndefined();
    EXPECT_EQ(strategy->count, 4);
}

TEST(ParameterValueUndefined, StringIsUndefinedTextWhileFloatIsStale)
{
    auto parameter = newParameter(ParameterType::FLOAT, "p");
    // The converter's text "--" is what an undefined value shows; the number underneath keeps the
    // last stored 3.0.
    auto* converter = new DefaultValueConverter("--");
    parameter->setConverter(converter);
    parameter->getValue()->setFloat(3.0);
    parameter->getValue()->setUndefined();
    EXPECT_TRUE(parameter->getValue()->isUndefined());
    EXPECT_EQ(parameter->getValue()->getString(), "--");
    EXPECT_DOUBLE_EQ(parameter->getValue()->getFloat(), 3.0);
}

TEST(ParameterChoices, ChoiceIndexFollowsValueAndNearestChoiceIsClosest)
{
    auto parameter = newParameter(ParameterType::FLOAT, "rate");
    for (double choice : { 11025.0, 22050.0, 44100.0 })
        parameter->getChoices()->addFloat(choice);
    parameter->getValue()->setFloat(22050.0);
    // getChoiceIndex needs an exact match; 30000 matches no choice and gives -1.
    EXPECT_EQ(parameter->getValue()->getChoiceIndex(), 1);
    parameter->getValue()->setFloat(30000.0);
    EXPECT_EQ(parameter->getValue()->getChoiceIndex(), -1);
    auto nearest = parameter->getValue()->getNearestChoice();
    ASSERT_NE(nearest, nullptr);
    // 30000 is 7950 from 22050 and 14100 from 44100, so 22050 is the nearest.
    EXPECT_DOUBLE_EQ(nearest->getFloat(), 22050.0);
}

TEST(ParameterValueList, IndexErrorsAndEditing)
{
    auto parameter = newParameter(ParameterType::MULTI_INT, "list");
    auto* list = parameter->getValueList();
    for (int n : { 1, 2, 3 })
        EXPECT_EQ(list->addInt(n), 0);
    auto other = newParameter(ParameterType::INT, "other");
    other->getValue()->setInt(9);
    // The list holds 1, 2, 3; index 3 (one past the end) and -1 both fail with 1.
    EXPECT_EQ(list->setValue(3, other->getValue()), 1);
    EXPECT_EQ(list->setValue(-1, other->getValue()), 1);
    // Replacing index 2 gives 1, 2, 9.
    EXPECT_EQ(list->setValue(2, other->getValue()), 0);
    EXPECT_EQ(list->getValue(2)->getInt(), 9);
    EXPECT_EQ(list->getValue(3), nullptr);
    // Removal fails for an out-of-range index and for a value object that is not in the list.
    EXPECT_EQ(list->removeValue(5), 1);
    EXPECT_EQ(list->removeValue(other->getValue()), 1);
    auto first = list->getValue(0);
    // Removing the first entry by its own object leaves 2, 9.
    EXPECT_EQ(list->removeValue(first.get()), 0);
    ASSERT_EQ(list->getSize(), 2);
    EXPECT_EQ(list->getValue(0)->getInt(), 2);
    list->removeAllValues();
    EXPECT_EQ(list->getSize(), 0);
}

TEST(ParameterValueList, CopyFromInformsListenersOnceAfterwards)
{
    auto source = newParameter(ParameterType::MULTI_FLOAT, "source");
    for (double x : { 1.0, 2.0, 3.0 })
        source->getValueList()->addFloat(x);
    auto destination = newParameter(ParameterType::MULTI_FLOAT, "destination");
    ControllableTest::CountingListener listener;
    destination->addChangeListener(&listener, true);
    EXPECT_EQ(destination->getValueList()->copyFrom(source->getValueList()), 0);
    ASSERT_EQ(destination->getValueList()->getSize(), 3);
    EXPECT_DOUBLE_EQ(destination->getValueList()->getValue(2)->getFloat(), 3.0);
    // Copying three values informs the listener once, not once per value.
    EXPECT_EQ(listener.count.load(), 1);
    destination->removeChangeListener(&listener, true);
}

TEST(ParameterCopy, CopyHasSameValuesRangeAndChoicesButIsIndependent)
{
    auto original = newParameter(ParameterType::FLOAT, "a");
    original->getMinValue()->setFloat(-1.0);
    original->getMaxValue()->setFloat(1.0);
    original->getChoices()->addFloat(0.5);
    original->getValue()->setFloat(0.5);
    // The copy takes the new name and the value, range and choices; changing it leaves the
    // original at 0.5.
    Parameter::Ptr copy(original->createCopy("b"));
    EXPECT_EQ(copy->getName(), "b");
    EXPECT_DOUBLE_EQ(copy->getValue()->getFloat(), 0.5);
    EXPECT_DOUBLE_EQ(copy->getMinValue()->getFloat(), -1.0);
    EXPECT_DOUBLE_EQ(copy->getMaxValue()->getFloat(), 1.0);
    ASSERT_EQ(copy->getChoices()->getSize(), 1);
    copy->getValue()->setFloat(-0.5);
    EXPECT_DOUBLE_EQ(original->getValue()->getFloat(), 0.5);
}

struct TimeTextCase
{
    double seconds;
    const char* text;
};
class SecondsShowAsTime : public ::testing::TestWithParam<TimeTextCase>
{
};

TEST_P(SecondsShowAsTime, Formats)
{
    SecondsToTimeStringConverter converter;
    juce::String text;
    EXPECT_EQ(converter.convert(GetParam().seconds, &text), 0);
    EXPECT_EQ(text, GetParam().text);
}

// Minutes are padded to width 3 and never roll over into hours (3600.25 gives 60 minutes). Seconds
// show two digits and milliseconds three; 59.9999 shows 59.999 rather than rounding up to
// 1:00.000.
INSTANTIATE_TEST_SUITE_P(Times, SecondsShowAsTime,
                         ::testing::Values(TimeTextCase { 125.5, "  2:05.500" }, TimeTextCase { 59.9999, "  0:59.999" },
                                           TimeTextCase { 0.0, "  0:00.000" }, TimeTextCase { 3600.25, " 60:00.250" }));

struct TimeParseCase
{
    const char* text;
    double seconds;
};
class TimeTextReadsAsSeconds : public ::testing::TestWithParam<TimeParseCase>
{
};

TEST_P(TimeTextReadsAsSeconds, Parses)
{
    SecondsToTimeStringConverter converter;
    // Starting at -1 makes a parse that writes nothing fail the comparison.
    double seconds = -1.0;
    EXPECT_EQ(converter.convert(juce::String(GetParam().text), &seconds), 0);
    EXPECT_DOUBLE_EQ(seconds, GetParam().seconds);
}

// Plain "90" reads as seconds, surrounding spaces are ignored, and digits beyond milliseconds are
// dropped: 10.12345 reads as 10.123.
INSTANTIATE_TEST_SUITE_P(Texts, TimeTextReadsAsSeconds,
                         ::testing::Values(TimeParseCase { "1:02.5", 62.5 }, TimeParseCase { "90", 90.0 },
                                           TimeParseCase { " 2:05.500 ", 125.5 },
                                           TimeParseCase { "0:10.12345", 10.123 }, TimeParseCase { "1:00", 60.0 }));

TEST(SecondsToTimeString, NonFiniteSecondsDoNotCrash)
{
    SecondsToTimeStringConverter converter;
    juce::String text;
    // Only the return code is checked; the text produced for infinity or NaN is not.
    EXPECT_EQ(converter.convert(std::numeric_limits<double>::infinity(), &text), 0);
    EXPECT_EQ(converter.convert(std::nan(""), &text), 0);
}

TEST(DecibelModifier, StoresLinearPresentsDecibels)
{
    auto parameter = newParameter(ParameterType::FLOAT, "gain");
    // With LogarithmicValueModifier(10, 20, 1), -6 dB is stored as 10^(-6/20), about 0.501.
    parameter->setModifier(new LogarithmicValueModifier(10.0, 20.0, 1.0));
    auto* value = dynamic_cast<FloatParameterValue*>(parameter->getValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->setFloat(-6.0), 0);
    EXPECT_NEAR(value->getRawValue(), 0.501, 0.001);
    EXPECT_NEAR(value->getFloat(), -6.0, 1e-5);
    value->setRawValue(0.0);
    // A stored 0 presents as -320 dB rather than minus infinity.
    EXPECT_NEAR(value->getFloat(), -320.0, 1e-3);
}

TEST(DecibelModifier, RangeIsInPresentedUnits)
{
    auto parameter = newParameter(ParameterType::FLOAT, "gain");
    parameter->setModifier(new LogarithmicValueModifier(10.0, 20.0, 1.0));
    // The range is given in decibels, so 20 dB is clamped to 6 and -100 dB to -60.
    parameter->getMinValue()->setFloat(-60.0);
    parameter->getMaxValue()->setFloat(6.0);
    parameter->getValue()->setFloat(20.0);
    EXPECT_NEAR(parameter->getValue()->getFloat(), 6.0, 1e-4);
    parameter->getValue()->setFloat(-100.0);
    EXPECT_NEAR(parameter->getValue()->getFloat(), -60.0, 1e-4);
}

struct FixedRate : SampleRateProvider
{
    double rate = 0.0;
    double getSampleRate() const override { return rate; }
};

TEST(SamplesToSeconds, PresentsSecondsAndRefusesWithoutRate)
{
    FixedRate rate;
    rate.rate = 48000.0;
    auto parameter = newParameter(ParameterType::FLOAT, "position");
    parameter->setModifier(new SamplesToSecondsModifier(&rate));
    auto* value = dynamic_cast<FloatParameterValue*>(parameter->getValue());
    EXPECT_EQ(value->setFloat(2.0), 0);
    // Two seconds at 48000 Hz are stored as 96000 samples.
    EXPECT_DOUBLE_EQ(value->getRawValue(), 96000.0);
    rate.rate = 96000.0;
    EXPECT_DOUBLE_EQ(value->getFloat(), 1.0) << "the rate is asked on every call";
    rate.rate = 0.0;
    // Without a rate the set fails and the stored 96000 samples stay, but reading presents 0.
    EXPECT_NE(value->setFloat(3.0), 0);
    EXPECT_DOUBLE_EQ(value->getRawValue(), 96000.0);
    EXPECT_DOUBLE_EQ(value->getFloat(), 0.0);
}
}
