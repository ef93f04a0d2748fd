/*
 * Binds an editable juce::Label to a parameter value in both directions. ParameterLabelListener
 * hears the label's edits, sends the text through componentValueChanged, and then sets the label
 * to what the target holds. LabelChangeListener hears parameter changes and puts the value's text
 * into the label. Both set the label with dontSendNotification, so neither side starts the other
 * again.
 */
#pragma once
#include "controllable/toolbox/ParameterComponentListener.h"
#include "controllable/toolbox/ParameterToolboxListener.h"

namespace tezControllableToolbox
{
// An editable label's text is the value's text.
class ParameterLabelListener : public ParameterComponentListener<juce::String>, public juce::Label::Listener
{
public:
    ParameterLabelListener(ParameterValueProvider valueProvider, juce::Label* boundLabel)
        : ParameterComponentListener<juce::String>(valueProvider), label(boundLabel)
    {
    }

    void detachFrom(juce::Component*) override
    {
        // The SafePointer is null once the label is deleted, so detaching from a label that is
        // gone does nothing.
        if (label != nullptr)
            label->removeListener(this);
    }

    juce::String getOldValue() override
    {
        auto* target = getTargetValue();
        return target != nullptr ? target->getString() : juce::String();
    }

    void applyValue(juce::String value) override
    {
        if (auto* target = getTargetValue())
            target->setString(value);
    }

    void labelTextChanged(juce::Label* changed) override
    {
        componentValueChanged(changed->getText());
        // After the write the label shows the text the value now holds, so any difference between
        // the typed text and the stored text is shown at once.
        if (getTargetValue() != nullptr)
            changed->setText(getOldValue(), juce::dontSendNotification);
    }

private:
    juce::Component::SafePointer<juce::Label> label;
};

class LabelChangeListener : public ParameterToolboxListener
{
public:
    LabelChangeListener(ParameterValueProvider valueProvider, juce::Label* boundLabel)
        : ParameterToolboxListener(valueProvider, boundLabel), label(boundLabel)
    {
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        // The text is compared first, so an unchanged value does not set the label again.
        if (label != nullptr && label->getText() != value->getString())
            label->setText(value->getString(), juce::dontSendNotification);
    }

private:
    juce::Component::SafePointer<juce::Label> label;
};
}
