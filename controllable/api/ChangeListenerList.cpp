#include "controllable/api/ChangeListenerList.h"
#include "controllable/api/ParameterChangeMessage.h"

namespace tezControllableAPI
{
ChangeListenerList::~ChangeListenerList()
{
    const juce::ScopedLock scopedLock(lock);
    listeners.clear();
}

void ChangeListenerList::addChangeListener(ParameterChangeListener* listener)
{
    const juce::ScopedLock scopedLock(lock);
    listeners.add(listener);
}

void ChangeListenerList::removeChangeListener(ParameterChangeListener* listener)
{
    const juce::ScopedLock scopedLock(lock);
    listeners.removeValue(listener);
}

void ChangeListenerList::removeAllChangeListeners()
{
    const juce::ScopedLock scopedLock(lock);
    listeners.clear();
}

bool ChangeListenerList::hasListeners() const
{
    const juce::ScopedLock scopedLock(lock);
    return ! listeners.isEmpty();
}

int ChangeListenerList::getNumListeners() const
{
    const juce::ScopedLock scopedLock(lock);
    return listeners.size();
}

void ChangeListenerList::sendSynchronousChangeMessage(Parameter* parameter)
{
    const juce::ScopedLock scopedLock(lock);
    messagePending = false;
    if (listeners.isEmpty())
        return;

    // Taken only now: an object still under construction (count 0) informs
    // nobody and must not be released by a temporary pointer.
    const Parameter::Ptr changed(parameter);
    for (int index = listeners.size() - 1; index >= 0;)
    {
        auto* listener = listeners.getUnchecked(index);
        {
            const juce::ScopedUnlock unlocked(lock);
            listener->changeListenerCallback(changed);
        }
        index = juce::jmin(listeners.size() - 1, index - 1);
    }
}

void ChangeListenerList::sendChangeMessage(Parameter* parameter)
{
    const juce::ScopedLock scopedLock(lock);
    if (messagePending || listeners.isEmpty())
        return;
    pendingParameter = parameter;
    messagePending = true;
    postMessage(new ParameterChangeMessage(parameter));
}

void ChangeListenerList::dispatchPendingMessages()
{
    Parameter* parameter = nullptr;
    {
        const juce::ScopedLock scopedLock(lock);
        if (! messagePending)
            return;
        parameter = pendingParameter;
    }
    sendSynchronousChangeMessage(parameter);
}

void ChangeListenerList::handleMessage(const juce::Message& message)
{
    if (auto* changeMessage = dynamic_cast<const ParameterChangeMessage*>(&message))
        sendSynchronousChangeMessage(changeMessage->parameter);
}
}
