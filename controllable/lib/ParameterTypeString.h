/*
 * Supplies juce::String parameter values. Each factory call builds a new StringParameterValue
 * bound to the given parameter and role. createDefaultValue also writes an empty string, so a
 * default is empty text; createValue leaves the value as StringParameterValue constructs it.
 */
#pragma once
#include "controllable/lib/StringParameterValue.h"
#include "controllable/api/ParameterDef.h"
#include "controllable/lib/ParameterTypeImpl.h"

namespace tezControllableLib
{
// Parameters whose values are juce::String; a new default value is "".
class ParameterTypeString : public ParameterTypeImpl
{
public:
    // valueList is forwarded as the last base flag; the first four are fixed here and differ from
    // the int type's.
    explicit ParameterTypeString(bool valueList) : ParameterTypeImpl(true, false, false, false, valueList) {}

    tezControllableAPI::ParameterValue* createValue(tezControllableAPI::Parameter* parameter,
                                                    tezControllableAPI::ParameterValueRole role) const override
    {
        return new StringParameterValue(parameter, role);
    }

    tezControllableAPI::ParameterValue* createDefaultValue(tezControllableAPI::Parameter* parameter,
                                                           tezControllableAPI::ParameterValueRole role) const override
    {
        auto* value = new StringParameterValue(parameter, role);
        value->setRawValue(juce::String());
        return value;
    }
};
}
