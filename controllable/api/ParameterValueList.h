#pragma once
#include "controllable/api/ParameterValue.h"

namespace tezControllableAPI
{
// An ordered list of values of one parameter (its choices or its multi value).
// Index errors return 1; nothing throws. The list holds its values counted.
// Threads: the values in it may be set from any thread; adding, removing
// and replacing them is not locked and belongs to one thread at a time, not
// while another reads the list (choices are set up before sharing).
class ParameterValueList : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterValueList>;

    ~ParameterValueList() override = default;

    virtual Parameter* getParameter() const = 0;
    virtual ParameterValueRole getRole() const = 0;
    virtual int getSize() const = 0;
    // Null outside the list.
    virtual ParameterValue::Ptr getValue(int index) = 0;
    virtual int setValue(int index, ParameterValue* value) = 0;
    virtual ParameterValue* addValue() = 0;
    virtual ParameterValue* addValue(ParameterValue* value) = 0;
    virtual int addFloat(double value) = 0;
    virtual int addString(juce::String value) = 0;
    virtual int addInt(int value) = 0;
    virtual int addBool(bool value) = 0;
    virtual int removeValue(int index) = 0;
    virtual int removeValue(ParameterValue* value) = 0;
    virtual void removeAllValues() = 0;
    virtual const juce::ReferenceCountedArray<ParameterValue>& asArray() const = 0;
    virtual int replaceWith(ParameterValueList* replacement) = 0;
    virtual int copyFrom(ParameterValueList* other) = 0;
};
}
