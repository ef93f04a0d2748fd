/*
 * Couples buttons with bool and choice parameters in both directions. The Parameter…Listener
 * classes take clicks and write the new value into the target, or send it to the host when the
 * target is automated. The matching ChangeListener classes take value changes and update the
 * button's toggle state or text without sending a notification, so nothing echoes back.
 * ParameterButtonListener reuses the toggle listener's write path with a negated value. Each class
 * holds its button through a SafePointer, so detaching and updates after the button is deleted do
 * nothing.
 */
#pragma once
#include "controllable/toolbox/ParameterComponentListener.h"
#include "controllable/toolbox/ParameterToolboxListener.h"

namespace tezControllableToolbox
{
// A toggle button's state is the bool value.
class ParameterToggleButtonListener : public ParameterComponentListener<bool>, public juce::Button::Listener
{
public:
    ParameterToggleButtonListener(ParameterValueProvider valueProvider, juce::Button* boundButton)
        : ParameterComponentListener<bool>(valueProvider), button(boundButton)
    {
    }

    void detachFrom(juce::Component*) override
    {
        if (button != nullptr)
            button->removeListener(this);
    }

    bool getOldValue() override
    {
        auto* target = getTargetValue();
        // Without a target the value reads as false.
        return target != nullptr && target->getBool();
    }

    void applyValue(bool value) override
    {
        if (auto* target = getTargetValue())
            target->setBool(value);
    }

    void buttonClicked(juce::Button* clicked) override { write(clicked, clicked->getToggleState()); }

protected:
    void write(juce::Button* clicked, bool state)
    {
        // An automated target is only sent to the host, as 0 or 1 from the bool; the stored value
        // is not written here.
        if (isTargetAutomated())
        {
            getTargetAutomation()->setValueNotifyingHost(state);
            return;
        }
        componentValueChanged(state);
        // The button is then set silently to what the target holds after the write, so it shows
        // the stored value rather than the click when the two differ.
        if (getTargetValue() != nullptr)
            clicked->setToggleState(getOldValue(), juce::dontSendNotification);
    }

    juce::Component::SafePointer<juce::Button> button;
};

class ToggleButtonChangeListener : public ParameterToolboxListener
{
public:
    ToggleButtonChangeListener(ParameterValueProvider valueProvider, juce::Button* boundButton)
        : ParameterToolboxListener(valueProvider, boundButton), button(boundButton)
    {
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        // Comparing first skips redundant updates; dontSendNotification keeps the change from
        // reaching buttonClicked and writing back.
        if (button != nullptr && button->getToggleState() != value->getBool())
            button->setToggleState(value->getBool(), juce::dontSendNotification);
    }

private:
    juce::Component::SafePointer<juce::Button> button;
};

// A plain button over a bool parameter: each click negates the value.
class ParameterButtonListener : public ParameterToggleButtonListener
{
public:
    using ParameterToggleButtonListener::ParameterToggleButtonListener;

    // A plain button has no state of its own, so each click writes the negation of the stored
    // value, turning true into false and false into true.
    void buttonClicked(juce::Button* clicked) override { write(clicked, ! getOldValue()); }
};

using ButtonChangeListener = ToggleButtonChangeListener;

// A plain button over a parameter with choices: each click moves to the next
// choice, wrapping from the last to the first.
class ParameterChoiceButtonListener : public ParameterComponentListener<juce::String>, public juce::Button::Listener
{
public:
    ParameterChoiceButtonListener(ParameterValueProvider valueProvider, juce::Button* boundButton)
        : ParameterComponentListener<juce::String>(valueProvider), button(boundButton)
    {
    }

    void detachFrom(juce::Component*) override
    {
        if (button != nullptr)
            button->removeListener(this);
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

    void buttonClicked(juce::Button*) override
    {
        auto* choices = provider.getChoices();
        auto* target = getTargetValue();
        if (choices == nullptr || choices->getSize() == 0 || target == nullptr)
            return;
        // A value that is not among the choices gives index -1, so the next one is item 0; with 3
        // choices, index 2 wraps to 0. jmax keeps a negative remainder from any lower index at 0.
        const int next = (target->getChoiceIndex() + 1) % choices->getSize();
        auto choice = choices->getValue(juce::jmax(0, next));
        if (choice == nullptr)
            return;
        if (isTargetAutomated())
        {
            // The host gets the chosen item's value, as for a choice slider.
            auto* automation = getTargetAutomation();
            // The gesture brackets the single send, so the host sees one complete change.
            automation->beginParameterChangeGesture();
            provider.sendToHost(*choice);
            automation->endParameterChangeGesture();
            return;
        }
        componentValueChanged(choice->getString());
    }

private:
    juce::Component::SafePointer<juce::Button> button;
};

class ChoiceButtonChangeListener : public ParameterToolboxListener
{
public:
    ChoiceButtonChangeListener(ParameterValueProvider valueProvider, juce::Button* boundButton)
        : ParameterToolboxListener(valueProvider, boundButton), button(boundButton)
    {
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        // The button text always shows the current value, whether or not it is one of the choices.
        if (button != nullptr)
            button->setButtonText(value->getString());
    }

private:
    juce::Component::SafePointer<juce::Button> button;
};
}
