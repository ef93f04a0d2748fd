#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace TestMouseEvents
{
// A plain left-button event at `position` in `component`'s coordinates, for calling
// mouseDown or mouseWheelMove directly.
inline juce::MouseEvent makeEvent(juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, now, position, now, 1, false);
}

inline juce::MouseWheelDetails makeWheel(float deltaX, float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Counts change messages once the message loop has delivered them.
class ChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
}
