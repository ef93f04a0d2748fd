#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The chord sounding now, large, and below it the next chord with the time until it.
// Empty while nothing plays. Message thread only.
class ChordNowDisplay : public juce::Component
{
public:
    ChordNowDisplay();

    // secondsUntilNext < 0: there is no next chord.
    void show(const juce::String& current, const juce::String& next, double secondsUntilNext);
    void clear();

    juce::String getCurrentText() const { return currentLabel.getText(); }
    juce::String getNextText() const { return nextLabel.getText(); }

    void resized() override;

private:
    juce::Label currentLabel;
    juce::Label nextLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChordNowDisplay)
};
