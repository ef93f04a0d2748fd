#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include <juce_events/juce_events.h>
#include <atomic>

namespace tezControllableAPI
{
// A set of parameter listeners, kept sorted by address without duplicates.
// Any thread may add, remove or send; the lock is never held while a
// listener runs, so listeners may add or remove listeners in their callback.
// The list does not own its listeners: each removes itself before it goes.
// hasListeners() and a delivery to an empty list take no lock (audio thread).
class ChangeListenerList : public juce::MessageListener
{
public:
    ChangeListenerList() = default;
    ~ChangeListenerList() override;

    void addChangeListener(ParameterChangeListener* listener);
    void removeChangeListener(ParameterChangeListener* listener);
    void removeAllChangeListeners();
    bool hasListeners() const;
    int getNumListeners() const;

    // Calls every listener now, from the highest address to the lowest. A
    // listener removed during the delivery is not called afterwards.
    void sendSynchronousChangeMessage(Parameter* parameter);

    // Posts one message to the message thread; calls made while one is still
    // pending are absorbed by it.
    void sendChangeMessage(Parameter* parameter);

    // Delivers a pending message now.
    void dispatchPendingMessages();

    void handleMessage(const juce::Message& message) override;

private:
    juce::SortedSet<ParameterChangeListener*> listeners;
    juce::CriticalSection lock;
    // Written under the lock, read without it (hasListeners, the empty case
    // of a delivery).
    std::atomic<int> numListeners { 0 };
    Parameter* pendingParameter = nullptr;
    std::atomic<bool> messagePending { false };

    JUCE_DECLARE_NON_COPYABLE(ChangeListenerList)
};
}
