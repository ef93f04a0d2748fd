#pragma once
#include "controllable/lib/AbstractDynamicParameterValue.h"
#include "controllable/lib/StringParameterValue.h"

namespace tezControllableLib
{
// A juce::String value whose number a provider supplies.
class DynamicStringParameterValue : public AbstractDynamicParameterValue<juce::String, StringParameterValue>
{
public:
    using AbstractDynamicParameterValue<juce::String, StringParameterValue>::AbstractDynamicParameterValue;
};
}
