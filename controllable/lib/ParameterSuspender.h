#pragma once
#include "controllable/api/ChangeListenerStrategy.h"
#include "controllable/api/Controllable.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// Holds back change notifications during a batch edit: each suspended
// parameter announces at most once, when resumed (or when this goes).
class ParameterSuspender
{
public:
    ParameterSuspender() = default;
    ~ParameterSuspender() { resumeAll(); }

    void suspend(tezControllableAPI::Parameter* parameter);
    void suspendAll(tezControllableAPI::Controllable* controllable);
    void resumeAll();

private:
    juce::ReferenceCountedArray<tezControllableAPI::Parameter> parameters;
    juce::ReferenceCountedArray<tezControllableAPI::ChangeListenerStrategy> previousStrategies;

    JUCE_DECLARE_NON_COPYABLE(ParameterSuspender)
};
}
