/*
 * Checks the custom look-and-feel by drawing its pieces into off-screen images and reading single
 * pixels back. The pieces are the palette entries, a flat progress bar, buttons too small to draw,
 * a fainter outline when disabled, the combo box border and arrow, and the popup menu background.
 * Each test makes its own look, and a test that attaches it to a component detaches it again
 * before returning.
 */
#include "app/DemoLook.h"

#include <gtest/gtest.h>

namespace
{
// Draws with `draw` into a transparent ARGB image of the given size.
template <typename Draw>
juce::Image render(int width, int height, Draw&& draw)
{
    // The final true clears the image, so any pixel the drawing leaves untouched reads as alpha 0.
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::uint32 argb(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

TEST(DemoLook, PaletteColours)
{
    // Each id is read back from the look itself, so these values are the palette it sets up.
    DemoLook look;
    EXPECT_EQ(look.findColour(juce::Label::textColourId).getARGB(), 0xff4b4b4bu);
    EXPECT_EQ(look.findColour(juce::TextButton::textColourOffId).getARGB(), 0xff333333u);
    EXPECT_EQ(look.findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xff969696u);
    EXPECT_EQ(look.findColour(juce::ComboBox::backgroundColourId).getARGB(), 0xffe6e6e6u);
    EXPECT_EQ(look.findColour(juce::ProgressBar::foregroundColourId).getARGB(), 0xff969696u);
}

TEST(DemoLook, ProgressBarIsAFlatBarOfTheDoneFraction)
{
    DemoLook look;
    double progress = 0.5;
    juce::ProgressBar bar(progress);
    bar.setLookAndFeel(&look);
    bar.setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xffffffff));

    // With a 102 by 20 area and half done, the asserted pixels fit a one-pixel inset with half of
    // the inner 100 columns filled: columns 1 to 50 and rows 1 to 18.
    const auto image = render(102, 20, [&](juce::Graphics& g) { look.drawProgressBar(g, bar, 102, 20, 0.5, {}); });
    // Bar rectangle (1, 1, 50, 18) in the foreground colour, white around it.
    EXPECT_EQ(argb(image, 1, 1), 0xff969696u);
    EXPECT_EQ(argb(image, 50, 18), 0xff969696u);
    EXPECT_EQ(argb(image, 51, 10), 0xffffffffu);
    EXPECT_EQ(argb(image, 0, 10), 0xffffffffu);
    EXPECT_EQ(argb(image, 20, 0), 0xffffffffu);
    EXPECT_EQ(argb(image, 20, 19), 0xffffffffu);

    // Undetermined progress: the base class's pattern, not a flat bar.
    const auto busy = render(102, 20, [&](juce::Graphics& g) { look.drawProgressBar(g, bar, 102, 20, -1.0, {}); });
    // Counts bar-coloured pixels along row 10, where a flat half bar would fill all 50; any gap
    // shows that a different pattern was drawn.
    int flatBarPixels = 0;
    for (int x = 1; x <= 50; ++x)
        flatBarPixels += argb(busy, x, 10) == 0xff969696u ? 1 : 0;
    EXPECT_LT(flatBarPixels, 50);
    // Detaches the look so the bar no longer refers to it.
    bar.setLookAndFeel(nullptr);
}

TEST(DemoLook, ButtonTooSmallDrawsNothing)
{
    DemoLook look;
    // One case is a single pixel wide and the other a single pixel high, each with the other side
    // at a normal size, so both limits are checked on their own.
    for (auto [w, h] : { std::pair { 1, 25 }, std::pair { 100, 1 } })
    {
        juce::TextButton button("b");
        button.setSize(w, h);
        const auto image = render(
            w, h, [&](juce::Graphics& g) { look.drawButtonBackground(g, button, juce::Colours::grey, false, false); });
        // Every pixel must stay transparent; ASSERT stops at the first stray one and reports its
        // size and position.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(DemoLook, DisabledButtonHasAFainterOutline)
{
    DemoLook look;
    juce::TextButton button("b");
    button.setSize(100, 25);
    // Both renders draw the same 100 by 25 button, so the enabled state is the only thing that
    // differs between the two images.
    const auto draw = [&] {
        return render(100, 25, [&](juce::Graphics& g) {
            look.drawButtonBackground(g, button, juce::Colours::grey, false, false);
        });
    };
    const auto enabled = draw();
    button.setEnabled(false);
    const auto disabled = draw();

    // Left edge, half way down: the outline over the light fill. The middle is the
    // gradient fill alone, whatever the button's colour.
    EXPECT_LT(enabled.getPixelAt(0, 12).getBrightness(), disabled.getPixelAt(0, 12).getBrightness());
    EXPECT_EQ(argb(enabled, 50, 12), argb(disabled, 50, 12));
    // Top brighter than bottom: the fill is a vertical gradient.
    EXPECT_GT(enabled.getPixelAt(50, 2).getBrightness(), enabled.getPixelAt(50, 22).getBrightness());
}

TEST(DemoLook, UnfocusedComboBoxHasAOnePixelBorder)
{
    DemoLook look;
    juce::ComboBox box;
    box.setLookAndFeel(&look);
    box.setSize(220, 25);
    // The arrow area starts at x 195 and is 25 wide, so its centre column is 207, where the arrow
    // pixels are read.
    const auto image =
        render(220, 25, [&](juce::Graphics& g) { look.drawComboBox(g, 220, 25, false, 195, 0, 25, 25, box); });
    // Column 0 and row 0 carry the border colour while column 1 and row 1 already show the
    // background, so the border is exactly one pixel.
    EXPECT_EQ(argb(image, 0, 12), 0xff969696u);
    EXPECT_EQ(argb(image, 1, 12), 0xffe6e6e6u);
    EXPECT_EQ(argb(image, 100, 0), 0xff969696u);
    EXPECT_EQ(argb(image, 100, 1), 0xffe6e6e6u);
    // The arrow's two triangles, with the gap between them at half height.
    EXPECT_EQ(argb(image, 207, 9), 0xff969696u);
    EXPECT_EQ(argb(image, 207, 16), 0xff969696u);
    EXPECT_EQ(argb(image, 207, 12), 0xffe6e6e6u);
    box.setLookAndFeel(nullptr);
}

TEST(DemoLook, PopupMenuHasNoBackground)
{
    DemoLook look;
    const auto image = render(50, 50, [&](juce::Graphics& g) { look.drawPopupMenuBackground(g, 50, 50); });
    // The centre pixel stays transparent: no background was filled.
    EXPECT_EQ(image.getPixelAt(25, 25).getAlpha(), 0);
}
}
