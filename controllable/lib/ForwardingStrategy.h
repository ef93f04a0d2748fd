#pragma once
#include "controllable/api/Controllable.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// Builds, for the parameters of several targets, decorator parameters that
// delegate to the parameter of one chosen target.
class ForwardingStrategy : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ForwardingStrategy>;

    // decideActionFor codes: forward to the first or to the last candidate.
    static constexpr int forwardToFirst = 2;
    static constexpr int forwardToLast = 3;

    ~ForwardingStrategy() override = default;

    virtual void getParametersToForward(const juce::ReferenceCountedArray<tezControllableAPI::Controllable>& targets,
                                        juce::ReferenceCountedArray<tezControllableAPI::Parameter>& out) = 0;
    virtual int decideActionFor(juce::String name) = 0;
    virtual tezControllableAPI::Controllable::Ptr findTargetFor(
        const juce::ReferenceCountedArray<tezControllableAPI::Controllable>& candidates, juce::String name,
        juce::String key) = 0;
    virtual juce::String getNameFor(tezControllableAPI::Parameter* parameter,
                                    tezControllableAPI::Controllable* controllable) = 0;
    // Both return a new parameter with a reference count of zero.
    virtual tezControllableAPI::Parameter* createDecorator(tezControllableAPI::Parameter::Ptr parameter,
                                                           tezControllableAPI::Controllable::Ptr controllable) = 0;
    virtual tezControllableAPI::Parameter* createDecorator(
        tezControllableAPI::Parameter::Ptr parameter,
        juce::ReferenceCountedArray<tezControllableAPI::Controllable> controllables) = 0;
};
}
