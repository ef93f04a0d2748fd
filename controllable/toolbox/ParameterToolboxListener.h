#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/toolbox/ParameterValueProvider.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace tezControllableToolbox
{
// The parameter side of a connection: on a change it gives the widget the
// choices, the range and the value, in that order, without notification
// (so nothing echoes back). Registered on the message-thread list.
class ParameterToolboxListener : public tezControllableAPI::ParameterChangeListener
{
public:
    ParameterToolboxListener(ParameterValueProvider valueProvider, juce::Component* widget)
        : provider(valueProvider), component(widget)
    {
    }

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override
    {
        auto* parameter = provider.getParameter();
        if (changed.get() != parameter || parameter == nullptr || component == nullptr)
            return;
        if (provider.getNumChoices() > 0)
            applyChoices(provider.getChoices());
        auto* minValue = parameter->getMinValue();
        auto* maxValue = parameter->getMaxValue();
        if (minValue != nullptr && maxValue != nullptr && ! minValue->isUndefined() && ! maxValue->isUndefined())
            applyMinMaxValue(minValue, maxValue);
        auto* target = provider.getTargetValue();
        if (target != nullptr && ! target->isUndefined())
            onValueChanged(target);
    }

    virtual void onValueChanged(tezControllableAPI::ParameterValue* value) = 0;
    virtual void applyMinMaxValue(tezControllableAPI::ParameterValue*, tezControllableAPI::ParameterValue*) {}
    virtual void applyChoices(tezControllableAPI::ParameterValueList*) {}

protected:
    ParameterValueProvider provider;
    juce::Component::SafePointer<juce::Component> component;
};
}
