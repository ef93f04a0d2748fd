/*
 * Fixes the template arguments of AbstractForwardingParameterValue to juce::String and
 * StringParameterValue and passes the owner and the target value on to it unchanged.
 */
#pragma once
#include "controllable/lib/AbstractForwardingParameterValue.h"
#include "controllable/lib/StringParameterValue.h"

namespace tezControllableLib
{
// Reads and writes another parameter's value as juce::String.
class ForwardingStringParameterValue : public AbstractForwardingParameterValue<juce::String, StringParameterValue>
{
public:
    ForwardingStringParameterValue(tezControllableAPI::Parameter* owner,
                                   tezControllableAPI::ParameterValue* targetValue)
        : AbstractForwardingParameterValue<juce::String, StringParameterValue>(owner, targetValue)
    {
    }
};
}
