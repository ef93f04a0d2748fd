/*
 * Fixes the template arguments of AbstractForwardingParameterValue to int and IntParameterValue
 * and passes the owner and the target value on to it unchanged.
 */
#pragma once
#include "controllable/lib/AbstractForwardingParameterValue.h"
#include "controllable/lib/IntParameterValue.h"

namespace tezControllableLib
{
// Reads and writes another parameter's value as int.
class ForwardingIntParameterValue : public AbstractForwardingParameterValue<int, IntParameterValue>
{
public:
    ForwardingIntParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValue* targetValue)
        : AbstractForwardingParameterValue<int, IntParameterValue>(owner, targetValue)
    {
    }
};
}
