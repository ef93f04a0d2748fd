/*
 * Supplies the bool kind. It makes BoolParameterValue objects, writes false into default ones, and
 * extends the base createParameter with bool choices and bounds. These are used by the BOOL and
 * MULTI_BOOL shared types.
 */
#pragma once
#include "controllable/lib/BoolParameterValue.h"
#include "controllable/api/ParameterDef.h"
#include "controllable/lib/ParameterTypeImpl.h"

namespace tezControllableLib
{
// Parameters whose values are bool; a new default value is false.
class ParameterTypeBool : public ParameterTypeImpl
{
public:
    // Only the bool flag of the four kinds is set; valueList separates the single BOOL type from
    // the list MULTI_BOOL type.
    explicit ParameterTypeBool(bool valueList) : ParameterTypeImpl(false, false, false, true, valueList) {}

    tezControllableAPI::ParameterValue* createValue(tezControllableAPI::Parameter* parameter,
                                                    tezControllableAPI::ParameterValueRole role) const override
    {
        return new BoolParameterValue(parameter, role);
    }

    tezControllableAPI::ParameterValue* createDefaultValue(tezControllableAPI::Parameter* parameter,
                                                           tezControllableAPI::ParameterValueRole role) const override
    {
        auto* value = new BoolParameterValue(parameter, role);
        // createValue writes nothing, so only a default value is certain to start at false.
        value->setRawValue(false);
        return value;
    }

    // Bool parameters come with the choices false and true and that range.
    tezControllableAPI::ParameterDef* createParameter(juce::String name) override
    {
        // The base builds a ValueHoldingParameter of this type; its choice list and min and max
        // values are filled in below.
        auto* parameter = ParameterTypeImpl::createParameter(name);
        parameter->getChoices()->addBool(false);
        parameter->getChoices()->addBool(true);
        parameter->getMinValue()->setBool(false);
        parameter->getMaxValue()->setBool(true);
        return parameter;
    }
};
}
