/*
 * Resolves, for one parameter and an item index, which value a widget reads and writes, and hands
 * the listeners the parameter's automation handle and choices, each null-checked. A negative index
 * picks the parameter's current value. An index of zero or more picks that item of the value list,
 * looked up again on every call, so a list that grows or shrinks changes what is returned.
 */
#pragma once
#include "controllable/api/AutomationHandle.h"
#include "controllable/api/Parameter.h"
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"

namespace tezControllableToolbox
{
// Which value of a parameter a widget shows: the current value (index -1),
// or one item of its value list (none while the index is outside the list).
class ParameterValueProvider
{
public:
    ParameterValueProvider(tezControllableAPI::Parameter* boundParameter, int itemIndex)
        : parameter(boundParameter), useValue(itemIndex < 0), index(itemIndex)
    {
    }

    tezControllableAPI::Parameter* getParameter() const { return parameter; }

    tezControllableAPI::ParameterValue* getTargetValue() const
    {
        if (parameter == nullptr)
            return nullptr;
        if (useValue)
            return parameter->getValue();
        auto* list = parameter->getValueList();
        // Only the upper bound needs checking, because a negative index already set useValue. For
        // example, index 3 with a two-item list gives nullptr.
        return list != nullptr && index < list->getSize() ? list->getValue(index).get() : nullptr;
    }

    tezControllableAPI::AutomationHandle* getAutomation() const
    {
        return parameter != nullptr ? parameter->getAutomationHandle() : nullptr;
    }

    tezControllableAPI::ParameterValueList* getChoices() const
    {
        return parameter != nullptr ? parameter->getChoices() : nullptr;
    }

    int getNumChoices() const
    {
        auto* choices = getChoices();
        return choices != nullptr ? choices->getSize() : 0;
    }

    // Sends `value` to the host in the parameter's own kind.
    void sendToHost(tezControllableAPI::ParameterValue& value) const
    {
        auto* automation = getAutomation();
        auto* type = parameter != nullptr ? parameter->getType() : nullptr;
        if (automation == nullptr || type == nullptr)
            return;
        // The value is read as bool, int or double to match the parameter's type before it goes to
        // the host. Kinds that are neither bool nor int are sent as double.
        if (type->isBool())
            automation->setValueNotifyingHost(value.getBool());
        else if (type->isInt())
        {
            const int number = value.getInt();
            automation->setValueNotifyingHost(number);
        }
        else
        {
            const double number = value.getFloat();
            automation->setValueNotifyingHost(number);
        }
    }

private:
    tezControllableAPI::Parameter* parameter;
    bool useValue;
    int index;
};
}
