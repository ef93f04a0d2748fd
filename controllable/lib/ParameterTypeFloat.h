/*
 * Creates FloatParameterValue objects for the FLOAT and MULTI_FLOAT shared types. Unlike the bool
 * type, it adds no choices or bounds to the parameters the base creates.
 */
#pragma once
#include "controllable/lib/FloatParameterValue.h"
#include "controllable/api/ParameterDef.h"
#include "controllable/lib/ParameterTypeImpl.h"

namespace tezControllableLib
{
// Parameters whose values are double; a new default value is 0.0.
class ParameterTypeFloat : public ParameterTypeImpl
{
public:
    // Only the float flag of the four kinds is set.
    explicit ParameterTypeFloat(bool valueList) : ParameterTypeImpl(false, true, false, false, valueList) {}

    tezControllableAPI::ParameterValue* createValue(tezControllableAPI::Parameter* parameter,
                                                    tezControllableAPI::ParameterValueRole role) const override
    {
        return new FloatParameterValue(parameter, role);
    }

    tezControllableAPI::ParameterValue* createDefaultValue(tezControllableAPI::Parameter* parameter,
                                                           tezControllableAPI::ParameterValueRole role) const override
    {
        auto* value = new FloatParameterValue(parameter, role);
        // createValue writes nothing; only the default has 0.0 written here.
        value->setRawValue(0.0);
        return value;
    }
};
}
