/*
 * Manages the provider and the parameter list of a DispatchingControllable. Owning a provider
 * means holding one reference count on it, so setTargetProvider balances increments and decrements
 * whenever the provider or the ownership changes. getParameters adds decorators lazily and asks
 * the strategy only while the list holds just the parameters added through addParameter.
 */
#include "controllable/lib/DispatchingControllable.h"

namespace tezControllableLib
{
DispatchingControllable::~DispatchingControllable()
{
    releaseOwnedProvider();
    forwardingStrategy = nullptr;
    releaseParameters();
}

void DispatchingControllable::releaseOwnedProvider()
{
    if (ownsTargetProvider && targetProvider != nullptr)
    {
        // Providers are reference-counted: owning means holding one reference.
        targetProvider->decReferenceCount();
    }
    targetProvider = nullptr;
}

void DispatchingControllable::setTargetProvider(TargetProvider* provider, bool takeOwnership)
{
    if (provider == targetProvider)
    {
        // Same provider, new ownership. Taking ownership adds the one owning reference. Giving it
        // up drops that reference without deleting, so the object survives even if that was its
        // last count.
        if (takeOwnership && ! ownsTargetProvider && provider != nullptr)
            provider->incReferenceCount();
        else if (! takeOwnership && ownsTargetProvider && provider != nullptr)
            provider->decReferenceCountWithoutDeleting();
        ownsTargetProvider = takeOwnership;
        return;
    }
    // A different provider: the old one is released if it was owned, and the new one gets a
    // reference only when it is taken as owned.
    releaseOwnedProvider();
    targetProvider = provider;
    ownsTargetProvider = takeOwnership;
    if (takeOwnership && provider != nullptr)
        provider->incReferenceCount();
}

tezControllableAPI::ParameterDef* DispatchingControllable::addParameter(tezControllableAPI::ParameterDef* parameter,
                                                                        bool isTransient)
{
    if (parameter == nullptr)
        return nullptr;
    parameter->setTransient(isTransient);
    parameters.add(parameter);
    // Counts the parameters added here, so getParameters can tell whether decorators have been
    // appended yet.
    ++ownParameterCount;
    return parameter;
}

juce::ReferenceCountedArray<tezControllableAPI::Parameter>& DispatchingControllable::getParameters()
{
    // Example: with two own parameters, a size of 2 means nothing has been forwarded, so the
    // strategy appends. Once the size exceeds 2 the list is kept as it is. If the strategy appends
    // nothing, the next call tries again.
    if (parameters.size() == ownParameterCount && forwardingStrategy != nullptr && targetProvider != nullptr)
        forwardingStrategy->getParametersToForward(targetProvider->getTargets(), parameters);
    return parameters;
}
}
