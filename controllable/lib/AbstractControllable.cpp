/*
 * Tears down a controllable's counted parameters, holding the message-manager lock when any of
 * them still has listeners. Also looks parameters up by name and lists current values as text,
 * both over getParameters().
 */
#include "controllable/lib/AbstractControllable.h"
#include "controllable/api/ParameterValue.h"
#include <juce_events/juce_events.h>

namespace tezControllableLib
{
AbstractControllable::~AbstractControllable()
{
    releaseParameters();
}

void AbstractControllable::releaseParameters()
{
    bool anyListeners = false;
    for (auto* parameter : parameters)
        if (parameter->hasChangeListeners())
        {
            anyListeners = true;
            break;
        }

    std::unique_ptr<juce::MessageManagerLock> messageManagerLock;
    // The lock is taken only when a message manager already exists, because
    // getInstanceWithoutCreating never builds one here. It is also skipped when no parameter has
    // listeners.
    if (anyListeners && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        messageManagerLock = std::make_unique<juce::MessageManagerLock>();
    // Parameters are removed from the end, so the last added is released first. The lock, if
    // taken, is held until the function returns.
    while (! parameters.isEmpty())
        parameters.removeLast();
}

tezControllableAPI::Parameter* AbstractControllable::getParameter(const juce::String& name)
{
    // The first match is returned, so when two parameters share a name the earlier one wins.
    for (auto* parameter : getParameters())
        if (parameter != nullptr && parameter->getName() == name)
            return parameter;
    return nullptr;
}

juce::String AbstractControllable::getDebugInfo()
{
    auto& all = getParameters();
    juce::String info = "controllable defines " + juce::String(all.size()) + " parameters:\n";
    for (auto* parameter : all)
    {
        auto* value = parameter->getValue();
        // A null value prints as an empty string, giving a line such as "name=".
        info << parameter->getName() << "=" << (value != nullptr ? value->getString() : juce::String()) << "\n";
    }
    return info;
}
}
