#pragma once
#include "controllable/lib/AbstractDynamicParameterValue.h"
#include "controllable/lib/BoolParameterValue.h"

namespace tezControllableLib
{
// A bool value whose number a provider supplies.
class DynamicBoolParameterValue : public AbstractDynamicParameterValue<bool, BoolParameterValue>
{
public:
    using AbstractDynamicParameterValue<bool, BoolParameterValue>::AbstractDynamicParameterValue;
};
}
