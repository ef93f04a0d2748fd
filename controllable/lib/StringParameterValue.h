/*
 * Adds nothing of its own: all storage and conversion come from ConvertingParameterValue
 * instantiated for juce::String, bound to the given owner and role.
 */
#pragma once
#include "controllable/lib/ConvertingParameterValue.h"

namespace tezControllableLib
{
// A value whose native kind is juce::String.
class StringParameterValue : public ConvertingParameterValue<juce::String>
{
public:
    StringParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole valueRole)
        : ConvertingParameterValue<juce::String>(owner, valueRole)
    {
    }
};
}
