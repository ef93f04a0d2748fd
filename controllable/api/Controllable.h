#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
class Parameter;

// An object exposing named, typed, observable parameters. Reference-counted:
// create with new, hold in juce::ReferenceCountedObjectPtr. Never throws.
// It holds its parameters counted. Threads: the parameter list is built on
// one thread before the object is shared and not edited afterwards; lookups
// may then run anywhere except the audio thread (they compare strings).
class Controllable : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Controllable>;

    ~Controllable() override = default;

    virtual juce::ReferenceCountedArray<Parameter>& getParameters() = 0;

    // The first parameter named exactly `name` (case-sensitive), or null.
    virtual Parameter* getParameter(const juce::String& name) = 0;

    virtual juce::String getDebugInfo() = 0;
};
}
