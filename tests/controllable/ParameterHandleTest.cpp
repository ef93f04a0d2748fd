/*
 * Tests the typed handle wrappers around parameter definitions: reading and writing the value,
 * default and range, the raw stored number, choices and list entries. It also covers binding one
 * handle's value to another parameter's range, and handles built on a null definition.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/handle/IntParamDefHandle.h"
#include "controllable/handle/StringParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/LogarithmicValueModifier.h"

#include <gtest/gtest.h>

using namespace tezControllableAPI;
using namespace tezControllableHandle;

namespace
{
TEST(ParamDefHandle, DefaultSetsCurrentValueRangeDoesNot)
{
    FloatParamDefHandle gain(ParameterType::FLOAT->createParameter("gain"));
    // Setting the default also sets the current value; setting the range afterwards leaves 0.5
    // alone because it lies inside 0.1..0.8.
    gain.defaultValue = 0.5;
    EXPECT_DOUBLE_EQ(gain.getParameter()->getDefaultValue()->getFloat(), 0.5);
    EXPECT_DOUBLE_EQ(gain.getValue(), 0.5);
    gain.maxValue = 0.8;
    gain.minValue = 0.1;
    EXPECT_DOUBLE_EQ(gain.getValue(), 0.5);
    EXPECT_DOUBLE_EQ(gain.maxValue.getPrimitiveValue(), 0.8);
    // setValue reports success (0) even when it clamps: 2.0 is stored as the maximum 0.8.
    EXPECT_EQ(gain.setValue(2.0), 0);
    EXPECT_DOUBLE_EQ(gain.getValue(), 0.8);
}

TEST(ParamDefHandle, RawValueReadsStoredNumberAndIsNullForLists)
{
    FloatParamDefHandle gain(ParameterType::FLOAT->createParameter("gain"));
    ASSERT_NE(gain.rawValue, nullptr);
    gain.setValue(0.25);
    EXPECT_DOUBLE_EQ(*gain.rawValue, 0.25);
    // With a modifier the raw number is the stored (linear) one.
    gain.getParameterDef()->setModifier(new tezControllableLib::LogarithmicValueModifier(10.0, 20.0, 1.0));
    gain.setValue(-20.0);
    EXPECT_NEAR(*gain.rawValue, 0.1, 1e-6);

    FloatParamDefHandle multi(ParameterType::MULTI_FLOAT->createParameter("bands"));
    // A list-typed parameter has no single raw number, so its handle's rawValue is null.
    EXPECT_EQ(multi.rawValue, nullptr);
    IntParamDefHandle count(ParameterType::INT->createParameter("count"));
    ASSERT_NE(count.rawValue, nullptr);
    count.setValue(12);
    EXPECT_EQ(*count.rawValue, 12);
    BoolParamDefHandle mute(ParameterType::BOOL->createParameter("mute"));
    ASSERT_NE(mute.rawValue, nullptr);
    mute.setValue(true);
    EXPECT_TRUE(*mute.rawValue);
}

TEST(ParamDefHandle, NullDefinitionLeavesEverythingNull)
{
    IntParamDefHandle none(nullptr);
    EXPECT_EQ(none.getParameter(), nullptr);
    EXPECT_EQ(none.rawValue, nullptr);
    // With no definition, setValue and value.set both fail with 1, and getValue falls back to 0.
    EXPECT_EQ(none.setValue(3), 1);
    EXPECT_EQ(none.getValue(), 0);
    EXPECT_EQ(none.value.set(3), 1);
}

TEST(ParamDefHandle, BindingFloatMaximumToIntCountReadsThroughIt)
{
    IntParamDefHandle count(ParameterType::INT->createParameter("count"));
    count.value = 8;
    FloatParamDefHandle position(ParameterType::FLOAT->createParameter("position"));
    // Assigning another handle's value binds the maximum to it, so later changes to count show up
    // as position's maximum.
    position.maxValue = count.value;
    EXPECT_DOUBLE_EQ(position.getParameter()->getMaxValue()->getFloat(), 8.0);
    count.setValue(5);
    EXPECT_DOUBLE_EQ(position.getParameter()->getMaxValue()->getFloat(), 5.0);
    position.setValue(7.0);
    EXPECT_DOUBLE_EQ(position.getValue(), 5.0) << "clamped by the bound maximum";
    // Writing the bound maximum goes through to count.
    position.maxValue = 6.0;
    EXPECT_EQ(count.getValue(), 6) << "writes go through to the bound value";
}

TEST(ParamDefHandle, ChoicesAndListValues)
{
    StringParamDefHandle mode(ParameterType::STRING->createParameter("mode"));
    EXPECT_EQ(mode.choices.addChoiceValue("major"), 0);
    // addChoiceValue returns 0 on success, not the new index; the second choice is read back at
    // index 1.
    EXPECT_EQ(mode.choices.addChoiceValue("minor"), 0);
    EXPECT_EQ(mode.choices.getListValue(1).getPrimitiveValue(), "minor");
    // An index past the end gives an empty string instead of failing.
    EXPECT_EQ(mode.choices.getListValue(5).getPrimitiveValue(), "");

    IntParamDefHandle bands(ParameterType::MULTI_INT->createParameter("bands"));
    bands.getParameter()->getValueList()->addInt(3);
    EXPECT_EQ(bands.getListValue(0).getPrimitiveValue(), 3);
}
}
