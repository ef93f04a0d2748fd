#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
class Parameter;
class ParameterValue;

// Connects one parameter to a plug-in host's automation by parameter index.
// Owned (counted) by its parameter. The host may call it from its audio
// thread: numbers only, through shortcuts.
class AutomationHandle : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AutomationHandle>;

    ~AutomationHandle() override = default;
    virtual void beginParameterChangeGesture() = 0;
    virtual void endParameterChangeGesture() = 0;
    virtual void setValueNotifyingHost(const double& value) = 0;
    virtual void setValueNotifyingHost(const int& value) = 0;
    virtual void setValueNotifyingHost(bool value) = 0;
    virtual float getNormalizedValue() = 0;
    virtual float getNormalizedDefaultValue() = 0;
    virtual void setNormalizedValue(const float& normalized) = 0;
    virtual Parameter* getParameter() = 0;
    virtual juce::String getDisplayName() = 0;
    virtual float normalizeValue(ParameterValue* value) = 0;
};
}
