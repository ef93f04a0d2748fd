#pragma once
#include "controllable/api/ParameterType.h"
#include "controllable/handle/AbstractChoicesWrapper.h"
#include "controllable/handle/AbstractParamDefHandle.h"
#include "controllable/handle/AbstractParameterHandle.h"
#include "controllable/handle/AbstractValueWrapper.h"
#include "controllable/lib/GenericParameterValue.h"

namespace tezControllableHandle
{
// Typed definition of a juce::String parameter: its default, value, range, choices
// (strings have no raw pointer). Any thread but the audio thread: text sits
// behind a mutex.
class StringParamDefHandle : public AbstractParamDefHandle, public StringParameterHandle
{
public:
    explicit StringParamDefHandle(tezControllableAPI::ParameterDef* definition)
        : AbstractParamDefHandle(definition), StringParameterHandle(definition),
          defaultValue(definition != nullptr ? definition->getDefaultValue() : nullptr, true),
          value(definition != nullptr ? definition->getValue() : nullptr, false),
          maxValue(definition != nullptr ? definition->getMaxValue() : nullptr, false),
          minValue(definition != nullptr ? definition->getMinValue() : nullptr, false),
          choices(definition != nullptr ? definition->getChoices() : nullptr)
    {
        if (definition == nullptr)
            return;
    }

    StringValueWrapper defaultValue;
    StringValueWrapper value;
    StringValueWrapper maxValue;
    StringValueWrapper minValue;
    StringChoicesWrapper choices;
};
}
