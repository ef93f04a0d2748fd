#pragma once
#include "controllable/lib/DynamicFloatParameterValue.h"
#include "controllable/lib/ForwardingFloatParameterValue.h"
#include "controllable/lib/GenericShortcutValue.h"

namespace tezControllableLib
{
// A shortcut to the double behind a chain of forwarding values.
class FloatShortcutValue : public GenericShortcutValue<double>
{
public:
    FloatShortcutValue() = default;
    explicit FloatShortcutValue(tezControllableAPI::ParameterValue* value) { updateTarget(value); }

    void followForwards(tezControllableAPI::ParameterValue* value) override
    {
        while (value != nullptr)
        {
            if (auto* forwarding = dynamic_cast<ForwardingFloatParameterValue*>(value))
            {
                record(forwarding);
                value = forwarding->getTarget();
                continue;
            }
            // The number of a dynamic value lives in its provider: no shortcut.
            if (dynamic_cast<DynamicFloatParameterValue*>(value) != nullptr)
                return;
            if (auto* final = dynamic_cast<FloatParameterValue*>(value))
                recordFinal(final);
            return;
        }
    }
};
}
