#pragma once
#include "controllable/api/Parameter.h"

namespace tezControllableAPI
{
// The defining side of a parameter, taken by controllables that add parameters.
// The setters here describe the parameter: call them while setting it up, on
// one thread, before the parameter is shared.
class ParameterDef : public Parameter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterDef>;

    virtual void setDescription(juce::String description) = 0;
    virtual void setLongDescription(juce::String longDescription) = 0;
    virtual void setConverter(ValueConverter* converter) = 0;
    virtual void setModifier(ValueModifier* modifier) = 0;
    virtual void setTransient(bool transient) = 0;
};
}
