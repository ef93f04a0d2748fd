/*
 * Keeps the parameters it defines in a reference-counted array, so each added parameter stays
 * alive at least as long as this controllable.
 */
#pragma once
#include "controllable/api/ParameterDef.h"
#include "controllable/lib/AbstractControllable.h"

namespace tezControllableLib
{
// Owns the parameters it defines.
class BasicControllable : public AbstractControllable
{
public:
    juce::ReferenceCountedArray<tezControllableAPI::Parameter>& getParameters() override { return parameters; }

    // Takes a reference to `parameter` and returns it.
    virtual tezControllableAPI::ParameterDef* addParameter(tezControllableAPI::ParameterDef* parameter,
                                                           bool isTransient)
    {
        // A null parameter is ignored and nullptr is returned. The transient flag is set before
        // the add, and the same parameter may be added twice.
        if (parameter == nullptr)
            return nullptr;
        parameter->setTransient(isTransient);
        parameters.add(parameter);
        return parameter;
    }
};
}
