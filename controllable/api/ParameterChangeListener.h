#pragma once
#include "controllable/api/Parameter.h"

namespace tezControllableAPI
{
// Told about a parameter change, in the changing thread or on the message
// thread depending on how it registered. A synchronous listener may thus run
// on the audio thread: it must then be quick and take no lock. The parameter
// does not own its listeners; a listener removes itself before it goes.
class ParameterChangeListener
{
public:
    virtual ~ParameterChangeListener() = default;
    virtual void changeListenerCallback(juce::ReferenceCountedObjectPtr<Parameter> changedParameter) = 0;
};
}
