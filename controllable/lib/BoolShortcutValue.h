#pragma once
#include "controllable/lib/DynamicBoolParameterValue.h"
#include "controllable/lib/ForwardingBoolParameterValue.h"
#include "controllable/lib/GenericShortcutValue.h"

namespace tezControllableLib
{
// A shortcut to the bool behind a chain of forwarding values.
class BoolShortcutValue : public GenericShortcutValue<bool>
{
public:
    BoolShortcutValue() = default;
    explicit BoolShortcutValue(tezControllableAPI::ParameterValue* value) { updateTarget(value); }

    void followForwards(tezControllableAPI::ParameterValue* value) override
    {
        while (value != nullptr)
        {
            if (auto* forwarding = dynamic_cast<ForwardingBoolParameterValue*>(value))
            {
                record(forwarding);
                value = forwarding->getTarget();
                continue;
            }
            // The number of a dynamic value lives in its provider: no shortcut.
            if (dynamic_cast<DynamicBoolParameterValue*>(value) != nullptr)
                return;
            if (auto* final = dynamic_cast<BoolParameterValue*>(value))
                recordFinal(final);
            return;
        }
    }
};
}
