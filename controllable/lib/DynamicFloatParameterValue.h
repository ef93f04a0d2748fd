#pragma once
#include "controllable/lib/AbstractDynamicParameterValue.h"
#include "controllable/lib/FloatParameterValue.h"

namespace tezControllableLib
{
// A double value whose number a provider supplies.
class DynamicFloatParameterValue : public AbstractDynamicParameterValue<double, FloatParameterValue>
{
public:
    using AbstractDynamicParameterValue<double, FloatParameterValue>::AbstractDynamicParameterValue;
};
}
