#pragma once
#include "controllable/api/Controllable.h"

namespace tezControllableLib
{
// Supplies the controllables whose parameters a dispatching controllable shows.
class TargetProvider : public virtual juce::ReferenceCountedObject
{
public:
    ~TargetProvider() override = default;
    virtual juce::ReferenceCountedArray<tezControllableAPI::Controllable> getTargets() = 0;
};
}
