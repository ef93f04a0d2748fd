/*
 * Resolves the delegate's target lazily. Each getTarget call asks the provider for the current
 * controllable. Only when that pointer differs from the cached one does it drop the listener on
 * the old target, look up the parameter named targetName and listen to it. unregisterFromTarget
 * clears the cached controllable, target and type together; the destructor and every null answer
 * from the provider use it.
 */
#include "controllable/lib/DynamicDelegatingParameter.h"

namespace tezControllableLib
{
DynamicDelegatingParameter::DynamicDelegatingParameter(
    const juce::String& parameterName, const juce::String& targetParameterName,
    DynamicValueProvider<tezControllableAPI::Controllable*>* controllableProvider,
    tezControllableAPI::Parameter* selector)
    : AbstractDelegatingParameter(parameterName), targetName(targetParameterName), provider(controllableProvider)
{
    if (selector != nullptr)
        selectorListener = std::make_unique<DynamicForwardingChangeListener>(selector, this);
    // Resolves and registers on the first target at once, so that target's changes are heard
    // before anyone calls getTarget.
    getTarget();
}

DynamicDelegatingParameter::~DynamicDelegatingParameter()
{
    // Both registrations are undone: destroying the selector listener unregisters it from the
    // selector, and then this object unregisters from the cached target.
    selectorListener.reset();
    unregisterFromTarget();
}

void DynamicDelegatingParameter::unregisterFromTarget()
{
    if (cachedTarget != nullptr)
        cachedTarget->removeChangeListener(this, false);
    cachedTarget = nullptr;
    cachedControllable = nullptr;
    cachedType = nullptr;
}

tezControllableAPI::Parameter* DynamicDelegatingParameter::getTarget()
{
    tezControllableAPI::Controllable* current = nullptr;
    if (provider != nullptr)
        provider->getValue(nullptr, &current);
    if (current == nullptr)
    {
        unregisterFromTarget();
        return nullptr;
    }
    // When the controllable is the same as last time, the cached result is reused without a new
    // lookup, even if that result is null.
    if (current == cachedControllable)
        return cachedTarget.get();
    unregisterFromTarget();
    cachedControllable = current;
    cachedTarget = current->getParameter(targetName);
    if (cachedTarget != nullptr)
    {
        cachedType = cachedTarget->getType();
        cachedTarget->addChangeListener(this, false);
    }
    return cachedTarget.get();
}

void DynamicDelegatingParameter::changeListenerCallback(tezControllableAPI::Parameter::Ptr changed)
{
    // Compares against the cached target only. The old target stays registered until getTarget
    // runs again, so its changes are still re-announced until then.
    if (changed != nullptr && changed == cachedTarget)
        informChangeListeners(false, false);
}

tezControllableAPI::AutomationHandle* DynamicDelegatingParameter::getAutomationHandle()
{
    // Goes through getTarget, so the handle follows the provider's current answer.
    auto* target = getTarget();
    return target != nullptr ? target->getAutomationHandle() : nullptr;
}
}
