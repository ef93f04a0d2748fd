#pragma once
#include "controllable/lib/ForwardingChangeListener.h"

namespace tezControllableLib
{
class DynamicDelegatingParameter;

// Re-announces changes of a selector parameter as changes of the dynamic
// delegating parameter whose target the selector chooses.
class DynamicForwardingChangeListener : public ForwardingChangeListener
{
public:
    DynamicForwardingChangeListener(tezControllableAPI::Parameter* selector,
                                    tezControllableAPI::Parameter* dynamicParameter)
        : ForwardingChangeListener(selector, dynamicParameter, false)
    {
    }
};
}
