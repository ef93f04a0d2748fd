/*
 * Fixes the template arguments of AbstractForwardingParameterValue to double and
 * FloatParameterValue and passes the owner and the target value on to it unchanged.
 */
#pragma once
#include "controllable/lib/AbstractForwardingParameterValue.h"
#include "controllable/lib/FloatParameterValue.h"

namespace tezControllableLib
{
// Reads and writes another parameter's value as double.
class ForwardingFloatParameterValue : public AbstractForwardingParameterValue<double, FloatParameterValue>
{
public:
    ForwardingFloatParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValue* targetValue)
        : AbstractForwardingParameterValue<double, FloatParameterValue>(owner, targetValue)
    {
    }
};
}
