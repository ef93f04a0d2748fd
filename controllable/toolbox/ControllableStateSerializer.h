#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableToolbox
{
// Supplied by the user of the toolbox: saves and restores a controllable's
// state. Both file operations answer 0 on success.
class ControllableStateSerializer : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ControllableStateSerializer>;

    ~ControllableStateSerializer() override = default;
    virtual int saveState(juce::File file) = 0;
    virtual int loadState(juce::File file) = 0;
    virtual juce::String getStateString() = 0;
};
}
