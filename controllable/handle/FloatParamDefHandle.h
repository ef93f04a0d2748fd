#pragma once
#include "controllable/api/ParameterType.h"
#include "controllable/handle/AbstractChoicesWrapper.h"
#include "controllable/handle/AbstractParamDefHandle.h"
#include "controllable/handle/AbstractParameterHandle.h"
#include "controllable/handle/AbstractValueWrapper.h"
#include "controllable/lib/GenericParameterValue.h"

namespace tezControllableHandle
{
// Typed definition of a double parameter: its default, value, range, choices
// and, for the audio thread, a pointer to the stored number (null for
// list types). The pointer is the number before any modifier and stays valid
// while the current value object is not replaced and the parameter lives.
// A lock-free atomic: the audio thread reads and writes it directly. The
// other members go through the value and its converter: any other thread.
class FloatParamDefHandle : public AbstractParamDefHandle, public FloatParameterHandle
{
public:
    explicit FloatParamDefHandle(tezControllableAPI::ParameterDef* definition)
        : AbstractParamDefHandle(definition), FloatParameterHandle(definition),
          defaultValue(definition != nullptr ? definition->getDefaultValue() : nullptr, true),
          value(definition != nullptr ? definition->getValue() : nullptr, false),
          maxValue(definition != nullptr ? definition->getMaxValue() : nullptr, false),
          minValue(definition != nullptr ? definition->getMinValue() : nullptr, false),
          choices(definition != nullptr ? definition->getChoices() : nullptr)
    {
        if (definition == nullptr)
            return;
        if (definition->getType() != nullptr && ! definition->getType()->isValueList())
            if (auto* stored = dynamic_cast<tezControllableLib::GenericParameterValue<double>*>(definition->getValue()))
                rawValue = stored->getRawValuePointer();
    }

    FloatValueWrapper defaultValue;
    FloatValueWrapper value;
    FloatValueWrapper maxValue;
    FloatValueWrapper minValue;
    FloatChoicesWrapper choices;
    std::atomic<double>* rawValue = nullptr;
};
}
