/*
 * Connects juce::Slider widgets to parameters. Each binding pairs a listener that writes slider
 * moves into the target value with a ParameterToolboxListener subclass that pushes the parameter's
 * value, range or choices back into the slider without notification. When the parameter has an
 * automation handle, the move goes to the host instead. One pair treats the slider's number as the
 * value itself, the other as an index into the parameter's choice list. SliderResetMouseListener
 * adds a command-click reset to the default, and drag start and end bracket automated edits in a
 * change gesture.
 */
#pragma once
#include "controllable/toolbox/ParameterComponentListener.h"
#include "controllable/toolbox/ParameterToolboxListener.h"

namespace tezControllableToolbox
{
// Slider to parameter: the slider's number is the value (or goes to the host).
class ParameterSliderListener : public ParameterComponentListener<double>, public juce::Slider::Listener
{
public:
    ParameterSliderListener(ParameterValueProvider valueProvider, juce::Slider* boundSlider)
        : ParameterComponentListener<double>(valueProvider), slider(boundSlider)
    {
    }

    void detachFrom(juce::Component*) override
    {
        if (slider != nullptr)
            slider->removeListener(this);
    }

    double getOldValue() override
    {
        auto* target = getTargetValue();
        return target != nullptr ? target->getFloat() : 0.0;
    }

    void applyValue(double value) override
    {
        if (auto* target = getTargetValue())
            target->setFloat(value);
    }

    void sliderValueChanged(juce::Slider* changed) override
    {
        // An automated parameter gets the slider's number only through the automation handle; the
        // target value is neither written nor read back here.
        if (isTargetAutomated())
        {
            const double number = changed->getValue();
            getTargetAutomation()->setValueNotifyingHost(number);
            return;
        }
        componentValueChanged(changed->getValue());
        // The slider is set to the stored value, so any difference between the number written and
        // what the value holds is shown. dontSendNotification keeps this from calling
        // sliderValueChanged again.
        if (getTargetValue() != nullptr)
            changed->setValue(getOldValue(), juce::dontSendNotification);
    }

    void sliderDragStarted(juce::Slider*) override
    {
        // Gestures are only opened for automated parameters; an unautomated drag writes the target
        // directly and needs none.
        if (isTargetAutomated())
            getTargetAutomation()->beginParameterChangeGesture();
    }

    void sliderDragEnded(juce::Slider*) override
    {
        if (isTargetAutomated())
            getTargetAutomation()->endParameterChangeGesture();
    }

private:
    juce::Component::SafePointer<juce::Slider> slider;
};

// Parameter to slider: value and range (step 1 for int parameters, else a
// hundred-thousandth of the range).
class SliderChangeListener : public ParameterToolboxListener
{
public:
    SliderChangeListener(ParameterValueProvider valueProvider, juce::Slider* boundSlider)
        : ParameterToolboxListener(valueProvider, boundSlider), slider(boundSlider)
    {
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        // The stored number is compared first, so an unchanged value does not move the slider.
        if (slider != nullptr && slider->getValue() != value->getFloat())
            slider->setValue(value->getFloat(), juce::dontSendNotification);
    }

    void applyMinMaxValue(tezControllableAPI::ParameterValue* minValue,
                          tezControllableAPI::ParameterValue* maxValue) override
    {
        if (slider == nullptr)
            return;
        const double minimum = minValue->getFloat(), maximum = maxValue->getFloat();
        auto* type = provider.getParameter()->getType();
        // Int parameters step by whole numbers, and others get 100000 steps over the range. For
        // example, 0..10 gives an interval of 0.0001. A range whose minimum equals its maximum
        // gives an interval of 0.
        const double interval = type != nullptr && type->isInt() ? 1.0 : (maximum - minimum) / 100000.0;
        // setRange and repaint run only when the range or interval has changed, so repeated change
        // callbacks with the same range cost nothing.
        if (slider->getMinimum() != minimum || slider->getMaximum() != maximum || slider->getInterval() != interval)
        {
            slider->setRange(minimum, maximum, interval);
            slider->repaint();
        }
    }

private:
    juce::Component::SafePointer<juce::Slider> slider;
};

// Slider over a parameter's choices: the slider's number is a choice index.
class ParameteChoiceSliderListener : public ParameterComponentListener<int>, public juce::Slider::Listener
{
public:
    ParameteChoiceSliderListener(ParameterValueProvider valueProvider, juce::Slider* boundSlider)
        : ParameterComponentListener<int>(valueProvider), slider(boundSlider)
    {
    }

    void detachFrom(juce::Component*) override
    {
        if (slider != nullptr)
            slider->removeListener(this);
    }

    int getOldValue() override
    {
        auto* target = getTargetValue();
        // -1 stands for no target; sliderValueChanged checks for it before moving the slider back.
        return target != nullptr ? target->getChoiceIndex() : -1;
    }

    void applyValue(int index) override
    {
        auto* choices = provider.getChoices();
        auto* target = getTargetValue();
        if (choices == nullptr || target == nullptr)
            return;
        // The chosen item is copied into the target as a whole value rather than as an index. An
        // empty result from getValue leaves the target unchanged.
        if (auto choice = choices->getValue(index))
            target->copyFrom(choice.get());
    }

    void sliderValueChanged(juce::Slider* changed) override
    {
        // Rounding maps a slider position such as 2.6 to choice 3. An index outside 0..size-1, or
        // a parameter without choices, is dropped before anything is written or sent.
        const int index = juce::roundToInt(changed->getValue());
        auto* choices = provider.getChoices();
        if (choices == nullptr || index < 0 || index >= choices->getSize())
            return;
        if (isTargetAutomated())
        {
            // sendToHost converts the chosen item to the parameter's own kind before it reaches
            // the host, so the host never sees the index.
            if (auto choice = choices->getValue(index))
                provider.sendToHost(*choice);
            return;
        }
        componentValueChanged(index);
        // The slider is moved back only when the target holds a valid choice index, since -1 lies
        // outside the slider's 0-based range.
        if (getTargetValue() != nullptr && getOldValue() >= 0)
            changed->setValue(getOldValue(), juce::dontSendNotification);
    }

    void sliderDragStarted(juce::Slider*) override
    {
        if (isTargetAutomated())
            getTargetAutomation()->beginParameterChangeGesture();
    }

    void sliderDragEnded(juce::Slider*) override
    {
        if (isTargetAutomated())
            getTargetAutomation()->endParameterChangeGesture();
    }

private:
    juce::Component::SafePointer<juce::Slider> slider;
};

class ChoiceSliderChangeListener : public ParameterToolboxListener
{
public:
    ChoiceSliderChangeListener(ParameterValueProvider valueProvider, juce::Slider* boundSlider)
        : ParameterToolboxListener(valueProvider, boundSlider), slider(boundSlider)
    {
    }

    void applyChoices(tezControllableAPI::ParameterValueList* choices) override
    {
        // A range of 0..size-1 in steps of 1 makes each slider stop one choice; for example, four
        // choices give 0, 1, 2 and 3. applyChoices is only called when there is at least one
        // choice.
        if (slider != nullptr)
            slider->setRange(0.0, (double) (choices->getSize() - 1), 1.0);
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        // A value that matches none of the choices reports -1, and the slider then stays where it
        // is.
        if (slider != nullptr && value->getChoiceIndex() != -1)
            slider->setValue(value->getChoiceIndex(), juce::dontSendNotification);
    }

private:
    juce::Component::SafePointer<juce::Slider> slider;
};

// Command-click on a slider resets its parameter to the default.
class SliderResetMouseListener : public juce::MouseListener
{
public:
    explicit SliderResetMouseListener(ParameterValueProvider valueProvider) : provider(valueProvider) {}

    void mouseUp(const juce::MouseEvent& event) override
    {
        // mouseWasClicked is false after a drag, so only a click with the command key resets the
        // value; a drag that ends with command held does not.
        if (! event.mouseWasClicked() || ! event.mods.isCommandDown())
            return;
        auto* parameter = provider.getParameter();
        auto* target = provider.getTargetValue();
        // An undefined target, or a parameter without a default, is left as it is.
        if (parameter == nullptr || target == nullptr || target->isUndefined()
            || parameter->getDefaultValue() == nullptr)
            return;
        if (auto* automation = provider.getAutomation())
        {
            // An automated parameter gets the default through the host as one complete gesture,
            // sent as a float; otherwise the default is copied straight into the target.
            automation->beginParameterChangeGesture();
            const double number = parameter->getDefaultValue()->getFloat();
            automation->setValueNotifyingHost(number);
            automation->endParameterChangeGesture();
        }
        else
            target->copyFrom(parameter->getDefaultValue());
    }

private:
    ParameterValueProvider provider;
};
}
