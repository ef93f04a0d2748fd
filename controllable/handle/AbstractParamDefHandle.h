/*
 * Base of typed definition handles: stores the ParameterDef a handle was built for and lets
 * derived handles reach it directly.
 */
#pragma once
#include "controllable/api/ParameterDef.h"

namespace tezControllableHandle
{
// Holds the definition a typed handle was made for.
class AbstractParamDefHandle
{
public:
    AbstractParamDefHandle() = default;
    explicit AbstractParamDefHandle(tezControllableAPI::ParameterDef* definition) : parameterDef(definition) {}
    virtual ~AbstractParamDefHandle() = default;

    // Null for a default-constructed handle.
    tezControllableAPI::ParameterDef* getParameterDef() const { return parameterDef.get(); }

protected:
    tezControllableAPI::ParameterDef::Ptr parameterDef;
};
}
