/*
 * A LookAndFeel_V2 subclass that sets a grey palette in its constructor and overrides four drawing
 * methods. The buttons, progress bar and combo boxes drawn through it read the colours set here
 * unless a component sets its own. Each draw method works only from its arguments and the
 * component's colours, and keeps nothing between calls.
 */
#include "app/DemoLook.h"

DemoLook::DemoLook()
{
    setColour(juce::Label::textColourId, juce::Colour(0xff4b4b4b));
    setColour(juce::TextButton::textColourOffId, juce::Colour(0xff333333));
    setColour(juce::TextButton::textColourOnId, juce::Colour(0xff333333));
    setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0xffe6e6e6));
    setColour(juce::ScrollBar::trackColourId, juce::Colour(0xffe6e6e6));
    setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xff969696));
    setColour(juce::ProgressBar::foregroundColourId, juce::Colour(0xff969696));
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xffe6e6e6));
    setColour(juce::ComboBox::buttonColourId, juce::Colour(0xff969696));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0xff969696));
    setColour(juce::ComboBox::arrowColourId, juce::Colour(0xff969696));
}

void DemoLook::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                    bool isMouseOverButton, bool isButtonDown)
{
    // The button's colour only tunes the outline strokes: focus raises its saturation, disabling
    // halves its alpha, and hovering or pressing shifts it toward a contrast, more when pressed.
    auto base = backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha(button.isEnabled() ? 0.9f : 0.5f);
    if (isMouseOverButton || isButtonDown)
        base = base.contrasting(isButtonDown ? 0.2f : 0.1f);

    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;
    // A button 1 pixel wide or high leaves no area to draw.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    juce::Path outline;
    // A corner is rounded only where no neighbouring button meets it on either adjoining side, so
    // grouped buttons join flush.
    outline.addRoundedRectangle(0.5f, 0.5f, w, h, 4.0f, 4.0f, ! (left || top), ! (right || top), ! (left || bottom),
                                ! (right || bottom));

    // The fill ignores the button's colour: light grey at the bottom, white at the top.
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xffe6e6e6), w / 2.0f, h, juce::Colours::white, w / 2.0f, 0.0f, false));
    g.fillPath(outline);

    const auto brightness = base.getBrightness();
    // The white highlight scales with the square of the brightness, so dark colours nearly lose
    // it: brightness 0.5 at alpha 1 gives 0.4 × 0.25 = 0.1 alpha.
    g.setColour(juce::Colours::white.withAlpha(0.4f * base.getFloatAlpha() * brightness * brightness));
    // Moved down a pixel and shrunk vertically, the highlight stays inside the black outline: for
    // h = 24 the path's top and bottom at 0.5 and 24.5 land at about 1.4 and 23.8.
    g.strokePath(outline, juce::PathStrokeType(1.0f),
                 juce::AffineTransform::translation(0.0f, 1.0f).scaled(1.0f, (h - 1.6f) / h));

    g.setColour(juce::Colours::black.withAlpha(0.4f * base.getFloatAlpha()));
    // The black outline follows the unshifted path at 40 % of the base colour's alpha.
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

void DemoLook::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                               const juce::String& textToShow)
{
    // Outside 0..1 the progress is undetermined: keep the base class's moving pattern.
    if (progress < 0.0 || progress >= 1.0)
    {
        juce::LookAndFeel_V2::drawProgressBar(g, bar, width, height, progress, textToShow);
        return;
    }

    const auto background = bar.findColour(juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour(juce::ProgressBar::foregroundColourId);
    g.fillAll(background);
    g.setColour(foreground);
    // The filled width is the progress times the inner width, leaving a 1-pixel border: width 102
    // at progress 0.25 fills 25 pixels.
    const auto barWidth = juce::jlimit(0, width - 2, juce::roundToInt((width - 2) * progress));
    g.fillRect(1, 1, barWidth, height - 2);

    if (textToShow.isNotEmpty())
    {
        // The text may sit over either fill, so its colour is chosen to contrast with both.
        g.setColour(juce::Colour::contrasting(background, foreground));
        g.setFont((float) height * 0.6f);
        g.drawText(textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void DemoLook::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW,
                            int buttonH, juce::ComboBox& box)
{
    g.fillAll(box.findColour(juce::ComboBox::backgroundColourId));

    // A focused, enabled box gets a 2-pixel border in the button colour; any other gets a 1-pixel
    // outline.
    if (box.isEnabled() && box.hasKeyboardFocus(false))
    {
        g.setColour(box.findColour(juce::ComboBox::buttonColourId));
        g.drawRect(0, 0, width, height, 2);
    }
    else
    {
        g.setColour(box.findColour(juce::ComboBox::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
    }

    const auto bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
    juce::Path arrows;
    // One triangle points up in the top half of the button area and one points down in the bottom
    // half, with a tenth of its height between them.
    arrows.addTriangle(bx + 0.5f * bw, by + 0.25f * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw,
                       by + 0.45f * bh);
    arrows.addTriangle(bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw,
                       by + 0.55f * bh);
    // Disabled boxes draw the arrows at 30 % of their alpha.
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
}

void DemoLook::drawPopupMenuBackground(juce::Graphics&, int, int) {}
