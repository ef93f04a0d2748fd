/*
 * Passes every change notice to the base list with the owning parameter attached, so each listener
 * learns which parameter changed.
 */
#include "controllable/api/ParameterChangeListenerList.h"

namespace tezControllableAPI
{
ParameterChangeListenerList::~ParameterChangeListenerList()
{
    removeAllChangeListeners();
    cleared = true;
}

void ParameterChangeListenerList::sendSynchronousChangeMessage()
{
    ChangeListenerList::sendSynchronousChangeMessage(parameter);
}

void ParameterChangeListenerList::sendAsynchronousChangeMessage()
{
    // On the message thread the listeners are called at once; any other thread posts the notice
    // instead.
    if (juce::MessageManager::existsAndIsCurrentThread())
        ChangeListenerList::sendSynchronousChangeMessage(parameter);
    else
        sendChangeMessage(parameter);
}
}
