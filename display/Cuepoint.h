#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The start of one chord zone: where it begins (0 = start of the file, 1 = end),
// its fill colour and its label text, with shorter forms of it for narrow zones.
class Cuepoint
{
public:
    // Position 0, default colour, no text: set the position before use.
    Cuepoint() = default;
    Cuepoint(float position, juce::Colour colour, juce::String description);

    float position = 0.0f;
    juce::Colour colour;
    juce::String description;
    juce::StringArray shorterNames; // ever shorter, tried in order when the description does not fit
};

// The drawn parts of one cue point, children of the zone that owns them:
// the marker line at its start, the coloured area and the label.
class CuepointDrawn
{
public:
    CuepointDrawn() = default;
    CuepointDrawn(std::unique_ptr<juce::DrawableRectangle> line, std::unique_ptr<juce::DrawableRectangle> zone,
                  std::unique_ptr<juce::Label> label);

    // Declared in this order so that destruction removes label, zone, then line.
    std::unique_ptr<juce::DrawableRectangle> line;
    std::unique_ptr<juce::DrawableRectangle> zone;
    std::unique_ptr<juce::Label> label;
    // Where the label's text is drawn; empty while no form of the name fits.
    juce::Rectangle<int> textArea;

    JUCE_DECLARE_NON_COPYABLE(CuepointDrawn)
};
