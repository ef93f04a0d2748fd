#pragma once
#include "controllable/api/ChangeListenerList.h"

namespace tezControllableAPI
{
// A listener list bound to the parameter that owns it (a member of it).
// Threads as for ChangeListenerList.
class ParameterChangeListenerList : public ChangeListenerList
{
public:
    explicit ParameterChangeListenerList(Parameter* owner) : parameter(owner) {}
    ~ParameterChangeListenerList() override;

    void sendSynchronousChangeMessage();
    // Synchronous on the message thread, a posted message elsewhere.
    void sendAsynchronousChangeMessage();
    void handleAsyncUpdate() {}

private:
    Parameter* parameter;
    bool cleared = false;
};
}
