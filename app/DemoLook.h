#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The program's look-and-feel: a light grey palette, flat light buttons, a flat
// progress bar with centred text, flat combo boxes with a two-triangle arrow, and
// pop-up menus without a background of their own.
class DemoLook : public juce::LookAndFeel_V2
{
public:
    DemoLook();

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& textToShow) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
};
