/*
 * Two stacked labels show the chord sounding now and, below it, the next one with a countdown.
 * show replaces both texts, clear empties them, and resized splits the height and sizes both fonts
 * from it.
 */
#include "app/ChordNowDisplay.h"

ChordNowDisplay::ChordNowDisplay()
{
    // Both labels are right-aligned, start black and let mouse clicks pass through; the next label
    // is then set to grey.
    for (auto* label : { &currentLabel, &nextLabel })
    {
        label->setJustificationType(juce::Justification::centredRight);
        label->setColour(juce::Label::textColourId, juce::Colours::black);
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    nextLabel.setColour(juce::Label::textColourId, juce::Colour(0xff505050));
    setInterceptsMouseClicks(false, false);
}

void ChordNowDisplay::show(const juce::String& current, const juce::String& next, double secondsUntilNext)
{
    currentLabel.setText(current, juce::dontSendNotification);
    // With no next chord or a negative time, the lower line stays empty; otherwise 2.34 s to G
    // reads "next G in 2.3 s".
    const auto nextText = secondsUntilNext < 0.0 || next.isEmpty()
                              ? juce::String()
                              : "next " + next + " in " + juce::String(secondsUntilNext, 1) + " s";
    nextLabel.setText(nextText, juce::dontSendNotification);
}

void ChordNowDisplay::clear()
{
    currentLabel.setText({}, juce::dontSendNotification);
    nextLabel.setText({}, juce::dontSendNotification);
}

void ChordNowDisplay::resized()
{
    // The current chord takes two thirds of the height, the next one the rest.
    auto area = getLocalBounds();
    const auto currentHeight = area.getHeight() * 2 / 3;
    currentLabel.setBounds(area.removeFromTop(currentHeight));
    nextLabel.setBounds(area);
    currentLabel.setFont(juce::Font((float) currentHeight * 0.85f, juce::Font::bold));
    // The next label's font stays between 11 and 20: a 30-pixel remainder gives 24, limited to 20,
    // and a 9-pixel one gives 7.2, raised to 11.
    nextLabel.setFont(juce::Font(juce::jlimit(11.0f, 20.0f, (float) area.getHeight() * 0.8f)));
}
