#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
// Decides whether and when a value change is announced to the listeners.
// onValueChanged runs in the thread that set the value (any thread).
// Owned (counted) by its parameter, which it points to without a count.
class ChangeListenerStrategy : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ChangeListenerStrategy>;

    ~ChangeListenerStrategy() override = default;
    virtual void onValueChanged() = 0;
};
}
