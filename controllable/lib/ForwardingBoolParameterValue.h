/*
 * Fixes the template arguments of AbstractForwardingParameterValue to bool and BoolParameterValue
 * and passes the owner and the target value on to it unchanged.
 */
#pragma once
#include "controllable/lib/AbstractForwardingParameterValue.h"
#include "controllable/lib/BoolParameterValue.h"

namespace tezControllableLib
{
// Reads and writes another parameter's value as bool.
class ForwardingBoolParameterValue : public AbstractForwardingParameterValue<bool, BoolParameterValue>
{
public:
    ForwardingBoolParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValue* targetValue)
        : AbstractForwardingParameterValue<bool, BoolParameterValue>(owner, targetValue)
    {
    }
};
}
