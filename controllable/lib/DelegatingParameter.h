/*
 * Forwards a parameter to one target that it holds by counted pointer, which keeps the target
 * alive while this delegate points at it. Change-listener registration follows the target: it is
 * added in the constructor, moved in updateTarget and removed in the destructor. The target's
 * changes come back through changeListenerCallback and are re-announced as this parameter's own.
 * Automation calls pass straight through and give null while there is no target.
 */
#pragma once
#include "controllable/lib/AbstractDelegatingParameter.h"

namespace tezControllableLib
{
// Delegates to one target parameter and re-announces its changes (it
// listens on the message thread).
class DelegatingParameter : public AbstractDelegatingParameter
{
public:
    DelegatingParameter(const juce::String& parameterName, tezControllableAPI::Parameter* targetParameter)
        : AbstractDelegatingParameter(parameterName), target(targetParameter)
    {
        if (target != nullptr)
            target->addChangeListener(this, false);
    }

    ~DelegatingParameter() override
    {
        if (target != nullptr)
            target->removeChangeListener(this, false);
    }

    tezControllableAPI::Parameter* getTarget() override { return target.get(); }

    void updateTarget(tezControllableAPI::Parameter* newTarget)
    {
        // The old target is unregistered before the pointer to it is replaced. Passing the current
        // target again simply removes and re-adds the same registration.
        if (target != nullptr)
            target->removeChangeListener(this, false);
        target = newTarget;
        if (target != nullptr)
            target->addChangeListener(this, false);
    }

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override
    {
        // Only changes from the current target are re-announced; any other sender is ignored.
        if (changed != nullptr && changed.get() == target.get())
            informChangeListeners(false, false);
    }

    tezControllableAPI::AutomationHandle* enableAutomation(
        juce::AudioProcessor* processor, int index, juce::String displayName,
        tezControllableAPI::AutomationNormalizer* normalizer) override
    {
        return target != nullptr ? target->enableAutomation(processor, index, displayName, normalizer) : nullptr;
    }

    void disableAutomation() override
    {
        if (target != nullptr)
            target->disableAutomation();
    }

    tezControllableAPI::AutomationHandle* getAutomationHandle() override
    {
        return target != nullptr ? target->getAutomationHandle() : nullptr;
    }

private:
    tezControllableAPI::Parameter::Ptr target;
};
}
