#pragma once
#include "controllable/lib/ConvertingParameterValue.h"

namespace tezControllableLib
{
// A value whose native kind is int.
class IntParameterValue : public ConvertingParameterValue<int>
{
public:
    IntParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole valueRole)
        : ConvertingParameterValue<int>(owner, valueRole)
    {
    }
};
}
