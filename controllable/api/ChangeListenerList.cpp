/*
 * Keeps a locked, sorted set of parameter listeners and delivers changes either at once in the
 * caller's thread or through one posted message handled on the message thread. numListeners
 * mirrors the set's size for lock-free checks. messagePending and pendingParameter fold repeated
 * asynchronous sends into a single delivery, which dispatchPendingMessages can force early.
 */
#include "controllable/api/ChangeListenerList.h"
#include "controllable/api/ParameterChangeMessage.h"

namespace tezControllableAPI
{
ChangeListenerList::~ChangeListenerList()
{
    const juce::ScopedLock scopedLock(lock);
    listeners.clear();
    numListeners = 0;
}

void ChangeListenerList::addChangeListener(ParameterChangeListener* listener)
{
    const juce::ScopedLock scopedLock(lock);
    listeners.add(listener);
    numListeners = listeners.size();
}

void ChangeListenerList::removeChangeListener(ParameterChangeListener* listener)
{
    const juce::ScopedLock scopedLock(lock);
    listeners.removeValue(listener);
    numListeners = listeners.size();
}

void ChangeListenerList::removeAllChangeListeners()
{
    const juce::ScopedLock scopedLock(lock);
    listeners.clear();
    numListeners = 0;
}

bool ChangeListenerList::hasListeners() const
{
    return numListeners.load() > 0;
}

int ChangeListenerList::getNumListeners() const
{
    return numListeners.load();
}

void ChangeListenerList::sendSynchronousChangeMessage(Parameter* parameter)
{
    // Nobody to call and nothing to clear: no lock, so that a change on the
    // audio thread of a parameter without listeners of this kind takes none.
    if (numListeners.load() == 0 && ! messagePending.load())
        return;
    const juce::ScopedLock scopedLock(lock);
    // Any synchronous delivery clears the flag, so the next sendChangeMessage posts a new message.
    messagePending = false;
    if (listeners.isEmpty())
        return;

    // Taken only now: an object still under construction (count 0) informs
    // nobody and must not be released by a temporary pointer.
    const Parameter::Ptr changed(parameter);
    // After each callback the index is clamped to the current size, so listeners removed meanwhile
    // shrink the range. For example, with 3 listeners, if two are removed during the call at index
    // 2, the size becomes 1 and the next index is min(0, 1) = 0.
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
    // While a message is pending, later sends are absorbed even for a different parameter; the
    // first parameter is the one delivered.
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
