#pragma once
#include <juce_core/juce_core.h>

namespace juce
{
class AudioProcessor;
}

namespace tezControllableAPI
{
class ParameterType;
class ValueConverter;
class ValueModifier;
class ParameterValue;
class ParameterValueList;
class ParameterChangeListener;
class ChangeListenerStrategy;
class AutomationHandle;
class AutomationNormalizer;

// The read side of a parameter. Its values may be read and set from any
// thread (see ParameterValue); listeners are called in the changing thread
// (synchronous ones) or on the message thread, and adding or removing them is
// safe anywhere. The parameter owns its values, lists, converter, modifier
// and update strategy (counted); replacing one of them (replaceValue,
// replaceValueList, setUpdateStrategy) belongs to one thread at a time and
// not while another thread uses the parameter. A value points back to its
// parameter without a count.
class Parameter : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Parameter>;

    ~Parameter() override = default;

    virtual juce::String getName() const = 0;
    virtual juce::String getDescription() const = 0;
    virtual juce::String getLongDescription() const = 0;

    virtual ParameterType* getType() = 0;
    virtual bool isTransient() = 0;
    virtual ValueConverter* getConverter() = 0;
    virtual ValueModifier* getModifier() = 0;

    virtual ParameterValue* getValue() = 0;
    virtual ParameterValueList* getValueList() = 0;
    virtual ParameterValue* getDefaultValue() = 0;
    virtual ParameterValue* getMinValue() = 0;
    virtual ParameterValue* getMaxValue() = 0;
    virtual ParameterValueList* getChoices() = 0;

    // Called by values and lists through their replaceWith; informs the listeners.
    virtual void replaceValue(const ParameterValue* old, ParameterValue* replacement) = 0;
    virtual void replaceValueList(const ParameterValueList* old, ParameterValueList* replacement) = 0;

    // Synchronous listeners run in the changing thread, the others on the
    // message thread. The listener must outlive its registration.
    virtual void addChangeListener(ParameterChangeListener* listener, bool synchronous) = 0;
    virtual void removeChangeListener(ParameterChangeListener* listener, bool synchronous) = 0;
    virtual void informChangeListeners(bool unused, bool skipSynchronous) = 0;
    virtual bool hasChangeListeners() = 0;

    virtual ChangeListenerStrategy* getUpdateStrategy() = 0;
    virtual void setUpdateStrategy(ChangeListenerStrategy* strategy) = 0;

    virtual AutomationHandle* enableAutomation(juce::AudioProcessor* processor, int index, juce::String name,
                                               AutomationNormalizer* normalizer) = 0;
    virtual void disableAutomation() = 0;
    virtual AutomationHandle* getAutomationHandle() = 0;

    // Both return a new parameter with a reference count of zero.
    virtual Parameter* createView(const juce::String& name, ParameterType* type) = 0;
    virtual Parameter* createCopy(const juce::String& name) = 0;
};
}
