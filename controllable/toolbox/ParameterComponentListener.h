#pragma once
#include "controllable/toolbox/ParameterValueProvider.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace tezControllableToolbox
{
// The widget side of a connection as the connector keeps it: removes itself
// from its widget before it is deleted.
class WidgetListener
{
public:
    virtual ~WidgetListener() = default;
    virtual void detachFrom(juce::Component* component) = 0;
};

// Writes a widget's edits (of kind T) into the bound value, or hands them to
// the host when the parameter is automated. Message thread only.
template <typename T>
class ParameterComponentListener : public WidgetListener
{
public:
    explicit ParameterComponentListener(ParameterValueProvider valueProvider) : provider(valueProvider) {}

    virtual tezControllableAPI::AutomationHandle* getTargetAutomation() { return provider.getAutomation(); }
    virtual bool isTargetAutomated() { return getTargetAutomation() != nullptr; }
    virtual tezControllableAPI::ParameterValue* getTargetValue() { return provider.getTargetValue(); }
    virtual tezControllableAPI::Parameter* getTargetParameter() { return provider.getParameter(); }
    virtual T getOldValue() = 0;
    virtual void applyValue(T value) = 0;

    // Writes v unless the target already holds it (an undefined target is always written).
    void componentValueChanged(T value)
    {
        auto* target = getTargetValue();
        if (target == nullptr)
            return;
        if (target->isUndefined() || value != getOldValue())
            applyValue(value);
    }

protected:
    ParameterValueProvider provider;
};
}
