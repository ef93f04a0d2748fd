#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
class ParameterValue;

// Maps between the stored number (onSet produces it) and the presented one
// (onGet produces it), e.g. linear gain stored, decibels presented.
// Called from any thread, the audio thread included (shortcuts): a modifier
// keeps no state that a call changes.
class ValueModifier : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueModifier>;

    virtual int modifyOnGet(const ParameterValue* value, const double& in, double* out) const = 0;
    virtual int modifyOnSet(const ParameterValue* value, const double& in, double* out) const = 0;
    virtual int modifyOnGet(const ParameterValue* value, const juce::String& in, juce::String* out) const = 0;
    virtual int modifyOnSet(const ParameterValue* value, const juce::String& in, juce::String* out) const = 0;
    virtual int modifyOnGet(const ParameterValue* value, const int& in, int* out) const = 0;
    virtual int modifyOnSet(const ParameterValue* value, const int& in, int* out) const = 0;
    virtual int modifyOnGet(const ParameterValue* value, const bool& in, bool* out) const = 0;
    virtual int modifyOnSet(const ParameterValue* value, const bool& in, bool* out) const = 0;

    virtual bool isApplicableFor(const ParameterValue* value) const = 0;
    virtual bool isApplicableForMinAndMaxValue() const = 0;

    ~ValueModifier() override = default;
};
}
