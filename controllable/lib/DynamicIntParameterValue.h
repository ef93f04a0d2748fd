#pragma once
#include "controllable/lib/AbstractDynamicParameterValue.h"
#include "controllable/lib/IntParameterValue.h"

namespace tezControllableLib
{
// A int value whose number a provider supplies.
class DynamicIntParameterValue : public AbstractDynamicParameterValue<int, IntParameterValue>
{
public:
    using AbstractDynamicParameterValue<int, IntParameterValue>::AbstractDynamicParameterValue;
};
}
