/*
 * Couples a combo box with a parameter's choices in both directions. ParameterComboBoxListener
 * turns a selection into a choice index and writes the matching choice into the target, or sends
 * it to the host when the target is automated; when no item is selected it writes the typed text.
 * ComboBoxChangeListener fills the box from the choice list and shows value changes without
 * sending notifications, so they do not come back through comboBoxChanged.
 */
#pragma once
#include "controllable/toolbox/ParameterComponentListener.h"
#include "controllable/toolbox/ParameterToolboxListener.h"

namespace tezControllableToolbox
{
// A combo box over a parameter's choices (item id = choice index + 1); free
// text typed into an editable box is written as text.
class ParameterComboBoxListener : public ParameterComponentListener<int>, public juce::ComboBox::Listener
{
public:
    ParameterComboBoxListener(ParameterValueProvider valueProvider, juce::ComboBox* boundComboBox)
        : ParameterComponentListener<int>(valueProvider), comboBox(boundComboBox)
    {
    }

    void detachFrom(juce::Component*) override
    {
        if (comboBox != nullptr)
            comboBox->removeListener(this);
    }

    int getOldValue() override
    {
        auto* target = getTargetValue();
        // Without a target the result is -1, the same value the selection reset below skips.
        return target != nullptr ? target->getChoiceIndex() : -1;
    }

    void applyValue(int index) override
    {
        auto* choices = provider.getChoices();
        auto* target = getTargetValue();
        // The index picks a choice whose whole value is copied into the target; a null choice
        // list, target or item writes nothing.
        if (choices != nullptr && target != nullptr)
            if (auto choice = choices->getValue(index))
                target->copyFrom(choice.get());
    }

    void comboBoxChanged(juce::ComboBox* changed) override
    {
        // An editable box whose text matches no item reports index -1, which leads to the
        // free-text branch below.
        const int index = changed->getSelectedItemIndex();
        const int numChoices = provider.getNumChoices();
        if (isTargetAutomated())
        {
            // The host gets the chosen item's value.
            if (index >= 0 && index < numChoices)
                if (auto choice = provider.getChoices()->getValue(index))
                {
                    auto* automation = getTargetAutomation();
                    automation->beginParameterChangeGesture();
                    provider.sendToHost(*choice);
                    automation->endParameterChangeGesture();
                }
            return;
        }
        auto* target = getTargetValue();
        if (target == nullptr)
            return;
        // With 3 choices, picking item 1 writes choice 1; typed text such as "custom" gives -1 and
        // is stored as a plain string.
        if (index >= 0 && index < numChoices)
        {
            componentValueChanged(index);
            // The selection is reset silently to the stored choice, so the box shows what the
            // target holds after the write.
            if (getOldValue() >= 0)
                changed->setSelectedItemIndex(getOldValue(), juce::dontSendNotification);
        }
        else
            target->setString(changed->getText());
    }

private:
    juce::Component::SafePointer<juce::ComboBox> comboBox;
};

class ComboBoxChangeListener : public ParameterToolboxListener
{
public:
    ComboBoxChangeListener(ParameterValueProvider valueProvider, juce::ComboBox* boundComboBox)
        : ParameterToolboxListener(valueProvider, boundComboBox), comboBox(boundComboBox)
    {
    }

    void applyChoices(tezControllableAPI::ParameterValueList* choices) override
    {
        if (comboBox == nullptr)
            return;
        juce::StringArray texts;
        for (int index = 0; index < choices->getSize(); ++index)
            if (auto choice = choices->getValue(index))
                texts.add(choice->getString());
        // Rebuilt only when the choices changed, so an open menu stays put.
        bool same = comboBox->getNumItems() == texts.size();
        for (int index = 0; same && index < texts.size(); ++index)
            same = comboBox->getItemText(index) == texts[index];
        if (same)
            return;
        comboBox->clear(juce::dontSendNotification);
        // Item ids start at 1 because JUCE does not allow id 0 for an item, so the choices "low"
        // and "high" become ids 1 and 2.
        for (int index = 0; index < texts.size(); ++index)
            comboBox->addItem(texts[index], index + 1);
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        if (comboBox == nullptr)
            return;
        // A value among the choices selects its item by index; any other value is shown as the
        // box's text.
        if (value->getChoiceIndex() >= 0)
            comboBox->setSelectedItemIndex(value->getChoiceIndex(), juce::dontSendNotification);
        else
            comboBox->setText(value->getString(), juce::dontSendNotification);
    }

private:
    juce::Component::SafePointer<juce::ComboBox> comboBox;
};
}
