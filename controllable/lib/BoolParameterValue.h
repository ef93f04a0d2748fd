/*
 * A bool-natured value whose conversions and setting all come from ConvertingParameterValue<bool>.
 */
#pragma once
#include "controllable/lib/ConvertingParameterValue.h"

namespace tezControllableLib
{
// A value whose native kind is bool.
class BoolParameterValue : public ConvertingParameterValue<bool>
{
public:
    BoolParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole valueRole)
        : ConvertingParameterValue<bool>(owner, valueRole)
    {
    }
};
}
