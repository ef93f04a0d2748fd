#pragma once
#include "controllable/lib/AbstractControllable.h"

namespace tezControllableLib
{
// Shows the parameters of a target controllable (its own, empty list while
// there is no target).
class ForwardingControllable : public AbstractControllable
{
public:
    explicit ForwardingControllable(tezControllableAPI::Controllable* targetControllable = nullptr)
        : target(targetControllable)
    {
    }

    juce::ReferenceCountedArray<tezControllableAPI::Parameter>& getParameters() override
    {
        return target != nullptr ? target->getParameters() : parameters;
    }

    virtual void setTarget(tezControllableAPI::Controllable* newTarget)
    {
        if (newTarget != target.get())
            target = newTarget;
    }

    tezControllableAPI::Controllable* getTarget() const { return target.get(); }

private:
    tezControllableAPI::Controllable::Ptr target;
};
}
