/*
 * Default forwarding strategy. Names are the parameters' own names, each name goes to the first or
 * last controllable that offers it according to decideActionFor, and decorators are delegating
 * parameters.
 */
#pragma once
#include "controllable/lib/ForwardingStrategy.h"

namespace tezControllableLib
{
// Collects the parameter names of all targets (first seen first) and binds
// each to the target that decideActionFor selects.
class AbstractForwardingStrategy : public ForwardingStrategy
{
public:
    void getParametersToForward(const juce::ReferenceCountedArray<tezControllableAPI::Controllable>& targets,
                                juce::ReferenceCountedArray<tezControllableAPI::Parameter>& out) override;
    // The default ignores key and decides from the name alone. It returns null when there are no
    // candidates.
    tezControllableAPI::Controllable::Ptr findTargetFor(
        const juce::ReferenceCountedArray<tezControllableAPI::Controllable>& candidates, juce::String name,
        juce::String key) override;
    juce::String getNameFor(tezControllableAPI::Parameter* parameter,
                            tezControllableAPI::Controllable* controllable) override;
    tezControllableAPI::Parameter* createDecorator(tezControllableAPI::Parameter::Ptr parameter,
                                                   tezControllableAPI::Controllable::Ptr controllable) override;
    tezControllableAPI::Parameter* createDecorator(
        tezControllableAPI::Parameter::Ptr parameter,
        juce::ReferenceCountedArray<tezControllableAPI::Controllable> controllables) override;
};
}
