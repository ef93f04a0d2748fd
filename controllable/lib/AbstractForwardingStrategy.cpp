/*
 * Builds decorator parameters for a set of target controllables. It gathers distinct parameter
 * keys in first-seen order, asks findTargetFor which controllable should serve each name, and
 * wraps that controllable's parameter in a DelegatingParameter. Every step is virtual, so
 * subclasses can change the keying (getNameFor), the choice (findTargetFor or decideActionFor) or
 * the decorator type. A second createDecorator builds one MultiTargetDelegatingParameter over
 * several controllables.
 */
#include "controllable/lib/AbstractForwardingStrategy.h"
#include "controllable/lib/DelegatingParameter.h"
#include "controllable/lib/MultiTargetDelegatingParameter.h"

namespace tezControllableLib
{
void AbstractForwardingStrategy::getParametersToForward(
    const juce::ReferenceCountedArray<tezControllableAPI::Controllable>& targets,
    juce::ReferenceCountedArray<tezControllableAPI::Parameter>& out)
{
    juce::StringArray names, keys;
    for (auto* target : targets)
    {
        if (target == nullptr)
            continue;
        for (auto* parameter : target->getParameters())
        {
            // Entries are deduplicated by key, but the stored name is the parameter's own name.
            // With the default getNameFor both are equal: two targets that each have "gain" yield
            // one entry.
            const auto key = getNameFor(parameter, target);
            if (! keys.contains(key))
            {
                keys.add(key);
                names.add(parameter->getName());
            }
        }
    }

    for (int index = 0; index < names.size(); ++index)
    {
        // Candidates are matched by name, not key, so every target that has a parameter of that
        // name qualifies, in target order.
        juce::ReferenceCountedArray<tezControllableAPI::Controllable> candidates;
        for (auto* target : targets)
            if (target != nullptr && target->getParameter(names[index]) != nullptr)
                candidates.add(target);
        // A name no target is chosen for is simply not forwarded.
        auto chosen = findTargetFor(candidates, names[index], keys[index]);
        if (chosen == nullptr)
            continue;
        if (auto* decorator = createDecorator(chosen->getParameter(names[index]), chosen))
            out.add(decorator);
    }
}

tezControllableAPI::Controllable::Ptr AbstractForwardingStrategy::findTargetFor(
    const juce::ReferenceCountedArray<tezControllableAPI::Controllable>& candidates, juce::String name, juce::String)
{
    if (candidates.isEmpty())
        return nullptr;
    // decideActionFor picks the first or the last candidate. Any other answer forwards nothing for
    // this name.
    const int action = decideActionFor(name);
    if (action == forwardToFirst)
        return candidates.getFirst();
    if (action == forwardToLast)
        return candidates.getLast();
    return nullptr;
}

juce::String AbstractForwardingStrategy::getNameFor(tezControllableAPI::Parameter* parameter,
                                                    tezControllableAPI::Controllable*)
{
    return parameter != nullptr ? parameter->getName() : juce::String();
}

tezControllableAPI::Parameter* AbstractForwardingStrategy::createDecorator(
    tezControllableAPI::Parameter::Ptr parameter, tezControllableAPI::Controllable::Ptr controllable)
{
    return new DelegatingParameter(getNameFor(parameter.get(), controllable.get()), parameter.get());
}

tezControllableAPI::Parameter* AbstractForwardingStrategy::createDecorator(
    tezControllableAPI::Parameter::Ptr parameter,
    juce::ReferenceCountedArray<tezControllableAPI::Controllable> controllables)
{
    // The name comes from the first controllable only. For an empty list getNameFor receives null,
    // which the default implementation ignores.
    const auto name = getNameFor(parameter.get(), controllables.isEmpty() ? nullptr : controllables.getFirst().get());
    juce::ReferenceCountedArray<tezControllableAPI::Parameter> targets;
    // Controllables without a parameter of that name are skipped, so the decorator can end up with
    // fewer targets than there are controllables.
    for (auto* controllable : controllables)
        if (auto* target = controllable->getParameter(name))
            targets.add(target);
    return new MultiTargetDelegatingParameter(name, targets);
}
}
