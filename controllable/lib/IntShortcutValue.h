#pragma once
#include "controllable/lib/DynamicIntParameterValue.h"
#include "controllable/lib/ForwardingIntParameterValue.h"
#include "controllable/lib/GenericShortcutValue.h"

namespace tezControllableLib
{
// A shortcut to the int behind a chain of forwarding values.
class IntShortcutValue : public GenericShortcutValue<int>
{
public:
    IntShortcutValue() = default;
    explicit IntShortcutValue(tezControllableAPI::ParameterValue* value) { updateTarget(value); }

    void followForwards(tezControllableAPI::ParameterValue* value) override
    {
        while (value != nullptr)
        {
            if (auto* forwarding = dynamic_cast<ForwardingIntParameterValue*>(value))
            {
                record(forwarding);
                value = forwarding->getTarget();
                continue;
            }
            // The number of a dynamic value lives in its provider: no shortcut.
            if (dynamic_cast<DynamicIntParameterValue*>(value) != nullptr)
                return;
            if (auto* final = dynamic_cast<IntParameterValue*>(value))
                recordFinal(final);
            return;
        }
    }
};
}
