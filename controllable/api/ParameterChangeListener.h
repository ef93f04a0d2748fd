#pragma once
#include "controllable/api/Parameter.h"

namespace tezControllableAPI
{
// Told about a parameter change, in the changing thread or on the message
// thread depending on how it registered.
class ParameterChangeListener
{
public:
    virtual ~ParameterChangeListener() = default;
    virtual void changeListenerCallback(juce::ReferenceCountedObjectPtr<Parameter> changedParameter) = 0;
};
}
