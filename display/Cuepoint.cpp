/*
 * Constructors only: a Cuepoint stores the values it is given, and a CuepointDrawn takes ownership
 * of the three drawn parts handed to it.
 */
#include "display/Cuepoint.h"

Cuepoint::Cuepoint(float position_, juce::Colour colour_, juce::String description_)
    : position(position_), colour(colour_), description(std::move(description_))
{
}

CuepointDrawn::CuepointDrawn(std::unique_ptr<juce::DrawableRectangle> line_,
                             std::unique_ptr<juce::DrawableRectangle> zone_, std::unique_ptr<juce::Label> label_)
    : line(std::move(line_)), zone(std::move(zone_)), label(std::move(label_))
{
}
