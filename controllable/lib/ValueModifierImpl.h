/*
 * Identity modifier: every get and set overload, for double, juce::String, int and bool, copies
 * its input to its output and answers 0. Subclasses override only the kinds they map and pull in
 * the rest with using-declarations, so overload hiding does not remove them, as
 * SamplesToSecondsModifier does.
 */
#pragma once
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ValueModifier.h"

namespace tezControllableLib
{
// A modifier that changes nothing; subclasses override the kinds they map.
class ValueModifierImpl : public tezControllableAPI::ValueModifier
{
public:
    using ParameterValue = tezControllableAPI::ParameterValue;

    int modifyOnGet(const ParameterValue*, const double& in, double* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnSet(const ParameterValue*, const double& in, double* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnGet(const ParameterValue*, const juce::String& in, juce::String* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnSet(const ParameterValue*, const juce::String& in, juce::String* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnGet(const ParameterValue*, const int& in, int* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnSet(const ParameterValue*, const int& in, int* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnGet(const ParameterValue*, const bool& in, bool* out) const override
    {
        *out = in;
        return 0;
    }
    int modifyOnSet(const ParameterValue*, const bool& in, bool* out) const override
    {
        *out = in;
        return 0;
    }

    bool isApplicableFor(const ParameterValue* value) const override
    {
        // Values in the MIN_VALUE or MAX_VALUE role defer to isApplicableForMinAndMaxValue; any
        // other role, or a null value, is always applicable.
        if (value != nullptr
            && (value->getRole() == tezControllableAPI::MIN_VALUE || value->getRole() == tezControllableAPI::MAX_VALUE))
            return isApplicableForMinAndMaxValue();
        return true;
    }

    // A subclass returning false here stays away from a parameter's minimum and maximum while
    // still applying to its other values.
    bool isApplicableForMinAndMaxValue() const override { return true; }
};
}
