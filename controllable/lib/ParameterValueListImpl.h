/*
 * Declares a value list tied to one parameter and one role. Its entries live in a
 * juce::ReferenceCountedArray, so each entry stays alive while anyone holds a ParameterValue::Ptr
 * to it. Element creation, and the default that addValue copies, both come through the owning
 * parameter pointer.
 */
#pragma once
#include "controllable/api/Parameter.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/api/ValueConverter.h"

namespace tezControllableLib
{
// A list of values created by the parameter's type. Errors: 1 for an index
// or value not in the list.
class ParameterValueListImpl : public tezControllableAPI::ParameterValueList
{
public:
    using ParameterValue = tezControllableAPI::ParameterValue;

    ParameterValueListImpl(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole listRole)
        : parameter(owner), role(listRole)
    {
    }

    tezControllableAPI::Parameter* getParameter() const override { return parameter; }
    tezControllableAPI::ParameterValueRole getRole() const override { return role; }
    int getSize() const override { return values.size(); }
    // juce::ReferenceCountedArray's operator[] answers nullptr for an index outside the list, so
    // no range check is needed here.
    ParameterValue::Ptr getValue(int index) override { return values[index]; }
    int setValue(int index, ParameterValue* value) override;
    ParameterValue* addValue() override;
    ParameterValue* addValue(ParameterValue* value) override;
    int addFloat(double value) override;
    int addString(juce::String value) override;
    int addInt(int value) override;
    int addBool(bool value) override;
    int removeValue(int index) override;
    int removeValue(ParameterValue* value) override;
    void removeAllValues() override;
    // Gives direct read access to callers that walk every entry, such as a parameter updating each
    // entry's choice index.
    const juce::ReferenceCountedArray<ParameterValue>& asArray() const override { return values; }
    int replaceWith(tezControllableAPI::ParameterValueList* replacement) override;
    // Listeners hear of the whole copy once, afterwards.
    int copyFrom(tezControllableAPI::ParameterValueList* other) override;

    tezControllableAPI::ValueConverter* getConverter() const
    {
        return parameter != nullptr ? parameter->getConverter() : nullptr;
    }

private:
    ParameterValue* createValue();

    // A plain pointer to the owner, not a counted reference; it may be null, and then creating
    // values fails.
    tezControllableAPI::Parameter* parameter;
    tezControllableAPI::ParameterValueRole role;
    juce::ReferenceCountedArray<ParameterValue> values;
};
}
