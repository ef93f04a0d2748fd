#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
// Decides whether and when a value change is announced to the listeners.
class ChangeListenerStrategy : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ChangeListenerStrategy>;

    ~ChangeListenerStrategy() override = default;
    virtual void onValueChanged() = 0;
};
}
