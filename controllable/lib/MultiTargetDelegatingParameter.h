/*
 * Fans one parameter out to several. The first target is delegated to as usual, and whenever this
 * parameter announces a change, its value is copied into each further target through copyFrom.
 */
#pragma once
#include "controllable/lib/DelegatingParameter.h"

namespace tezControllableLib
{
// Delegates to the first of several targets and copies every change of it
// into all the others.
class MultiTargetDelegatingParameter : public DelegatingParameter
{
public:
    MultiTargetDelegatingParameter(const juce::String& parameterName,
                                   const juce::ReferenceCountedArray<tezControllableAPI::Parameter>& targets)
        : DelegatingParameter(parameterName, targets.isEmpty() ? nullptr : targets.getFirst().get())
    {
        for (int index = 1; index < targets.size(); ++index)
            furtherTargets.add(targets.getUnchecked(index));
        // Registers this object as its own listener, so that its own announcements reach
        // changeListenerCallback, where the copying happens.
        addChangeListener(this, true);
    }

    ~MultiTargetDelegatingParameter() override { removeChangeListener(this, true); }

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override
    {
        // Announcements from other parameters go to the base class unchanged; only this
        // parameter's own ones trigger the copy.
        if (changed.get() != this)
        {
            DelegatingParameter::changeListenerCallback(changed);
            return;
        }
        auto* first = getValue();
        // With no targets at all the base has no value, so there is nothing to copy.
        if (first == nullptr)
            return;
        for (auto* further : furtherTargets)
            if (auto* value = further->getValue())
                value->copyFrom(first);
    }

    const juce::ReferenceCountedArray<tezControllableAPI::Parameter>& getFurtherTargets() const
    {
        return furtherTargets;
    }

private:
    juce::ReferenceCountedArray<tezControllableAPI::Parameter> furtherTargets;
};
}
