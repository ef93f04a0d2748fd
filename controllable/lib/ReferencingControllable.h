/*
 * Keeps counted references to parameters owned elsewhere. Null parameters are ignored when added,
 * and removing all delegates to the base class's releaseParameters.
 */
#pragma once
#include "controllable/lib/AbstractControllable.h"

namespace tezControllableLib
{
// Lists parameters that belong to other objects.
class ReferencingControllable : public AbstractControllable
{
public:
    juce::ReferenceCountedArray<tezControllableAPI::Parameter>& getParameters() override { return parameters; }

    virtual void addParameter(tezControllableAPI::Parameter* parameter)
    {
        if (parameter != nullptr)
            parameters.add(parameter);
    }

    virtual void removeAllParameters() { releaseParameters(); }
};
}
