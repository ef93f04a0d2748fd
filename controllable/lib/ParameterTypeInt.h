/*
 * Supplies int-valued parameter values. Both factory methods build a fresh IntParameterValue tied
 * to the given parameter and role. Only the default variant also stores a raw 0, so values from
 * createValue start with whatever IntParameterValue holds on construction.
 */
#pragma once
#include "controllable/lib/IntParameterValue.h"
#include "controllable/api/ParameterDef.h"
#include "controllable/lib/ParameterTypeImpl.h"

namespace tezControllableLib
{
// Parameters whose values are int; a new default value is 0.
class ParameterTypeInt : public ParameterTypeImpl
{
public:
    // Only valueList varies; the other four base flags are fixed for this type.
    explicit ParameterTypeInt(bool valueList) : ParameterTypeImpl(false, false, true, false, valueList) {}

    tezControllableAPI::ParameterValue* createValue(tezControllableAPI::Parameter* parameter,
                                                    tezControllableAPI::ParameterValueRole role) const override
    {
        return new IntParameterValue(parameter, role);
    }

    tezControllableAPI::ParameterValue* createDefaultValue(tezControllableAPI::Parameter* parameter,
                                                           tezControllableAPI::ParameterValueRole role) const override
    {
        auto* value = new IntParameterValue(parameter, role);
        value->setRawValue(0);
        return value;
    }
};
}
