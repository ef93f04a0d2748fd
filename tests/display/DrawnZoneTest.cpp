#include "display/DrawnZone.h"
#include "support/TestMessageLoop.h"
#include "support/TestMouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// A zone 800 x 100 inside a parent of the same size, as the viewport holds it at zoom 1.
class DrawnZoneTest : public ::testing::Test
{
protected:
    DrawnZoneTest()
    {
        formatManager.registerBasicFormats();
        parent.setSize(800, 100);
        parent.addAndMakeVisible(zone);
        zone.setBounds(0, 0, 800, 100);
    }

    juce::AudioFormatManager formatManager;
    juce::Component parent;
    DrawnZone zone { formatManager };
};

std::string text(juce::Rectangle<float> r)
{
    return r.toString().toStdString();
}
std::string text(juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}

struct ZoneLayout
{
    int index;
    juce::Rectangle<float> line, zone;
    juce::Rectangle<int> label;
};

struct AddCase
{
    std::vector<float> positions;
    std::vector<ZoneLayout> expected;
};

class DrawnZoneAddsCuePoints : public DrawnZoneTest, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P(DrawnZoneAddsCuePoints, ZonesReachToTheNextCuePoint)
{
    for (auto position : GetParam().positions)
        zone.addCuePointRelative(position, juce::Colours::blue, "C");

    ASSERT_EQ(zone.getNumOfCuepoints(), (int) GetParam().positions.size());
    for (const auto& expected : GetParam().expected)
    {
        SCOPED_TRACE(expected.index);
        EXPECT_EQ(text(zone.getLineRectangle(expected.index)), text(expected.line));
        EXPECT_EQ(text(zone.getZoneRectangle(expected.index)), text(expected.zone));
        EXPECT_EQ(text(zone.getLabelBounds(expected.index)), text(expected.label));
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DrawnZoneAddsCuePoints,
    ::testing::Values(AddCase { { 0.25f },
                                { { 0, { 200, 0, 1.5f, 100 }, { 200, 0, 600, 100 }, { 203, 0, 600, 24 } } } },
                      AddCase { { 0.25f, 0.5f },
                                { { 0, { 200, 0, 1.5f, 100 }, { 200, 0, 200, 100 }, { 203, 0, 200, 24 } },
                                  { 1, { 400, 0, 1.5f, 100 }, { 400, 0, 400, 100 }, { 403, 0, 400, 24 } } } },
                      // Label bounds truncate toward zero: 0.1 x 800 = 80.000001 in float.
                      AddCase { { 0.0f, 0.1f, 0.7f },
                                { { 0, { 0, 0, 1.5f, 100 }, { 0, 0, 80.0f, 100 }, { 3, 0, 80, 24 } },
                                  { 2, { 560, 0, 1.5f, 100 }, { 560, 0, 240, 100 }, { 563, 0, 240, 24 } } } }),
    [](const auto& paramInfo) { return std::to_string(paramInfo.param.positions.size()) + "CuePoints"; });

TEST_F(DrawnZoneTest, ReplaceDescriptionMovesTheCutLabelIntoView)
{
    zone.addCuePointRelative(0.25f, juce::Colours::blue, "C");
    zone.addCuePointRelative(0.5f, juce::Colours::red, "G");

    zone.replaceDescription(300);
    EXPECT_EQ(text(zone.getLabelBounds(0)), text(juce::Rectangle<int>(303, 0, 94, 24)));
    EXPECT_EQ(text(zone.getLabelBounds(1)), text(juce::Rectangle<int>(403, 0, 400, 24)));

    // Past the last line: the last label moves, up to the right end less 6 pixels.
    zone.replaceDescription(500);
    EXPECT_EQ(text(zone.getLabelBounds(1)), text(juce::Rectangle<int>(503, 0, 294, 24)));

    // Before the first line nothing is cut, nothing moves.
    zone.replaceDescription(100);
    EXPECT_EQ(text(zone.getLabelBounds(0)), text(juce::Rectangle<int>(303, 0, 94, 24)));

    // A new layout puts every label back at its zone's start.
    zone.setSize(1600, 100);
    EXPECT_EQ(text(zone.getLabelBounds(0)), text(juce::Rectangle<int>(403, 0, 400, 24)));
    EXPECT_EQ(text(zone.getLabelBounds(1)), text(juce::Rectangle<int>(803, 0, 800, 24)));
}

struct ZoomCase
{
    float startFactor;
    float delta;
    float expectedFactor;
};

class DrawnZoneZoom : public DrawnZoneTest, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P(DrawnZoneZoom, FactorIsMultipliedAndClampedToOneToHundred)
{
    const auto [startFactor, delta, expectedFactor] = GetParam();
    zone.changeZoom(startFactor - 1.0f); // from 1 to the start factor
    ASSERT_FLOAT_EQ(zone.getZoomFactor(), startFactor);

    zone.changeZoom(delta);
    EXPECT_FLOAT_EQ(zone.getZoomFactor(), expectedFactor);
    EXPECT_EQ(zone.getWidth(), (int) (800.0f * zone.getZoomFactor()));
}

INSTANTIATE_TEST_SUITE_P(Clamping, DrawnZoneZoom,
                         ::testing::Values(ZoomCase { 1.0f, -0.5f, 1.0f }, ZoomCase { 60.0f, 1.0f, 100.0f },
                                           ZoomCase { 1.0f, 0.1f, 1.1f }, ZoomCase { 2.0f, -0.1f, 1.8f },
                                           ZoomCase { 100.0f, 0.1f, 100.0f }, ZoomCase { 4.0f, -0.9f, 1.0f }),
                         [](const auto& paramInfo) { return "Case" + std::to_string(paramInfo.index); });

TEST_F(DrawnZoneTest, ClickPicksPlayPositionAndAnnouncesIt)
{
    TestMouseEvents::ChangeCounter counter;
    zone.addChangeListener(&counter);
    zone.setLengthInSeconds(10.0);
    zone.setIsPlaying(true);
    zone.changeZoom(0.5f); // zooming while playing stops following
    zone.setSize(800, 100);
    ASSERT_FALSE(zone.getViewShouldFollowCursor());

    zone.mouseDown(TestMouseEvents::makeEvent(zone, { 400.0f, 50.0f }));
    EXPECT_DOUBLE_EQ(zone.getNewPlayPosition(), 5.0);
    EXPECT_TRUE(zone.getViewShouldFollowCursor());
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return counter.count == 1; }, 2000));

    // A click on a chord label seeks too, measured in the zone's coordinates.
    zone.addCuePointRelative(0.5f, juce::Colours::blue, "C");
    auto* label = zone.getComponentAt(500, 10);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label, &zone);
    EXPECT_EQ(label->getX(), 403);
    zone.mouseDown(TestMouseEvents::makeEvent(*label, { 97.0f, 10.0f }));
    EXPECT_DOUBLE_EQ(zone.getNewPlayPosition(), 6.25);
    zone.removeChangeListener(&counter);
}

TEST_F(DrawnZoneTest, FollowFlagComesBackWhenPlaybackStarts)
{
    zone.setIsPlaying(true);
    zone.changeZoom(0.1f);
    EXPECT_FALSE(zone.getViewShouldFollowCursor());
    zone.setIsPlaying(true); // still playing: no new start
    EXPECT_FALSE(zone.getViewShouldFollowCursor());
    zone.setIsPlaying(false);
    zone.setIsPlaying(true);
    EXPECT_TRUE(zone.getViewShouldFollowCursor());

    zone.setIsPlaying(false);
    zone.changeZoom(0.1f); // zooming while stopped leaves following alone
    EXPECT_TRUE(zone.getViewShouldFollowCursor());
}

TEST_F(DrawnZoneTest, CursorShowsOnlyWhilePlayingALoadedFile)
{
    zone.setPlayPosition(2.5);
    zone.setIsPlaying(true);
    zone.updateCursorPosition();
    EXPECT_FALSE(zone.isCursorVisible()) << "length 0: nothing loaded";

    zone.setLengthInSeconds(10.0);
    zone.updateCursorPosition();
    EXPECT_TRUE(zone.isCursorVisible());
    EXPECT_EQ(zone.getCurrentPositionMarkerPosX(), 200);

    zone.setIsPlaying(false);
    zone.updateCursorPosition();
    EXPECT_FALSE(zone.isCursorVisible());
}

TEST_F(DrawnZoneTest, CursorStaysAboveCuePoints)
{
    zone.setLengthInSeconds(10.0);
    zone.setIsPlaying(true);
    zone.setPlayPosition(5.0);
    zone.updateCursorPosition();
    zone.addCuePointRelative(0.25f, juce::Colours::blue, "C");
    zone.addCuePointRelative(0.5f, juce::Colours::red, "G");

    // Stacking: line, zone, label per cue point, then the cursor on top.
    ASSERT_EQ(zone.getNumChildComponents(), 7);
    auto* top = zone.getChildComponent(6);
    EXPECT_NEAR(top->getBounds().getCentreX(), zone.getCurrentPositionMarkerPosX(), 1);
    EXPECT_GE(top->getWidth(), 3) << "a line one finds, not a hairline";
    EXPECT_TRUE(top->isVisible());
}

TEST_F(DrawnZoneTest, CursorIsALightLineWithADarkEdgeAndAHead)
{
    zone.setLengthInSeconds(10.0);
    zone.setIsPlaying(true);
    zone.setPlayPosition(5.0);
    zone.updateCursorPosition();
    const auto image = zone.createComponentSnapshot(zone.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(400, 50).getBrightness(), 1.0f) << "the line's core";
    EXPECT_LT(image.getPixelAt(398, 50).getBrightness(), 0.5f) << "its dark edge";
    EXPECT_GT(image.getPixelAt(396, 1).getBrightness(), 0.9f) << "the head, wider than the line";
    EXPECT_EQ(image.getPixelAt(396, 50).getAlpha(), 0) << "below the head only the line";
}

// The longest form of a name that fits its zone; none at all rather than a cut one.
TEST_F(DrawnZoneTest, LabelsShortenToFitAndNeverShowACutName)
{
    const juce::StringArray shorter { "Am7", "Am", "A" };
    const auto font = DrawnZone::labelFont();
    // The text and 2 pixels either side.
    const auto widthOf = [&](const juce::String& s) { return std::ceil(font.getStringWidthFloat(s)) + 4.0f; };
    struct Case
    {
        float zoneWidth;
        juce::String expected;
    };
    const Case cases[] = {
        { widthOf("Am7/G") + 2.0f, "Am7/G" }, { widthOf("Am7/G") - 2.0f, "Am7" }, { widthOf("Am7") - 2.0f, "Am" },
        { widthOf("Am") - 2.0f, "A" },        { widthOf("A") - 2.0f, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zoneWidth);
        zone.removeCuePoints();
        zone.addCuePointRelative(0.0f, juce::Colours::blue, "Am7/G", shorter);
        zone.addCuePointRelative(c.zoneWidth / 800.0f, juce::Colours::red, "C");
        EXPECT_EQ(zone.getLabelText(0), c.expected);
        EXPECT_EQ(zone.getLabelText(1), "C");
    }
    // A resize lays the labels out again, so zooming in brings the full name back.
    zone.setSize(8000, 100);
    EXPECT_EQ(zone.getLabelText(0), "Am7/G");
}

TEST_F(DrawnZoneTest, BarNamesFillInWhereZonesAreTooNarrowForTheirOwn)
{
    zone.setLengthInSeconds(40.0);
    // 40 chords of 1 s in 800 pixels: 20 pixels each, too narrow for "F#m7b5".
    for (int i = 0; i < 40; ++i)
        zone.addCuePointRelative((float) i / 40.0f, juce::Colours::blue, i % 2 == 0 ? "F#m7b5" : "Bb7",
                                 i % 2 == 0 ? juce::StringArray { "F#dim", "F#" } : juce::StringArray { "Bb" });
    // Bars of 4 s, each starting with the chord of its first second.
    std::vector<DrawnZone::BarName> bars;
    for (int b = 0; b < 10; ++b)
        bars.push_back({ 4.0 * b, { "F#m7b5", "F#dim", "F#" } });
    zone.setBarNames(bars);
    zone.createComponentSnapshot(zone.getLocalBounds());
    EXPECT_EQ(zone.getLabelText(0), "");
    // The same chord bar after bar is named once; 80 pixels from one bar to the next would
    // hold every name.
    EXPECT_EQ(zone.getDrawnBarNames(), juce::StringArray({ "F#m7b5" }));

    for (int b = 0; b < 10; ++b)
        bars[(size_t) b].names =
            b % 2 == 0 ? juce::StringArray { "F#m7b5", "F#dim", "F#" } : juce::StringArray { "Bb7", "Bb" };
    zone.setBarNames(bars);
    zone.createComponentSnapshot(zone.getLocalBounds());
    EXPECT_EQ(zone.getDrawnBarNames().size(), 10);
    EXPECT_EQ(zone.getDrawnBarNames()[0], "F#m7b5");
    EXPECT_EQ(zone.getDrawnBarNames()[1], "Bb7");

    // Zoomed out to 200 pixels a bar has 20: the shortest forms, and only where they fit.
    zone.setSize(200, 100);
    zone.createComponentSnapshot(zone.getLocalBounds());
    const auto drawn = zone.getDrawnBarNames();
    EXPECT_GT(drawn.size(), 0);
    EXPECT_LT(drawn.size(), 10);
    for (const auto& name : drawn)
        EXPECT_TRUE(name == "F#" || name == "Bb") << name;

    // Where the zones' own labels show, the bars add nothing.
    zone.setSize(8000, 100);
    zone.createComponentSnapshot(zone.getLocalBounds());
    EXPECT_EQ(zone.getLabelText(0), "F#m7b5");
    EXPECT_TRUE(zone.getDrawnBarNames().isEmpty());
}

TEST_F(DrawnZoneTest, RemoveCuePointsLeavesOnlyTheCursor)
{
    zone.removeCuePoints();
    EXPECT_EQ(zone.getNumChildComponents(), 1);

    zone.addCuePointRelative(0.25f, juce::Colours::blue, "C");
    zone.addCuePointRelative(0.5f, juce::Colours::red, "G");
    zone.removeCuePoints();
    EXPECT_EQ(zone.getNumOfCuepoints(), 0);
    EXPECT_EQ(zone.getNumChildComponents(), 1);
}

TEST_F(DrawnZoneTest, IndexOutsideTheListAnswersZero)
{
    zone.setLengthInSeconds(10.0);
    zone.addCuePointRelative(0.25f, juce::Colours::blue, "C");
    EXPECT_FLOAT_EQ(zone.getCuepointPositionInSec(0), 2.5f);
    for (int index : { -1, 1, 100 })
    {
        EXPECT_EQ(zone.getCuepointPositionRelative(index), 0.0f) << index;
        EXPECT_EQ(zone.getCuepointPositionInSec(index), 0.0f) << index;
    }
}

TEST_F(DrawnZoneTest, ResetKeepsCuePointsButForgetsZoomAndLength)
{
    zone.setLengthInSeconds(10.0);
    zone.setIsPlaying(true);
    zone.changeZoom(1.0f);
    zone.addCuePointRelative(0.25f, juce::Colours::blue, "C");
    zone.reset();
    EXPECT_FLOAT_EQ(zone.getZoomFactor(), 1.0f);
    EXPECT_TRUE(zone.getViewShouldFollowCursor());
    EXPECT_EQ(zone.getLengthInSeconds(), 0.0);
    EXPECT_EQ(zone.getNumOfCuepoints(), 1);
}
}

namespace
{
// The zone drawn over white, as the waveform view shows it.
juce::Image snapshotOnWhite(DrawnZone& zone)
{
    juce::Image image(juce::Image::ARGB, zone.getWidth(), zone.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    zone.paintEntireComponent(g, false);
    return image;
}

struct BeatPixelCase
{
    double seconds;
    int barNumber;
    int expectedX;
};

// An 8-second file on 800 pixels: 100 pixels per second.
TEST_F(DrawnZoneTest, BeatTicksAndBarLinesLandOnTheirPixels)
{
    zone.setLengthInSeconds(8.0);
    const std::vector<BeatPixelCase> cases {
        { 0.25, 0, 25 }, { 0.75, 1, 75 }, { 1.25, 0, 125 }, { 1.755, 0, 175 }, { 2.25, 2, 225 }, { 7.999, 0, 799 },
    };
    std::vector<DrawnZone::BeatMark> marks;
    for (const auto& beatCase : cases)
        marks.push_back({ beatCase.seconds, beatCase.barNumber });
    zone.setBeatMarks(marks);
    ASSERT_EQ(zone.getNumBeatMarks(), (int) cases.size());

    const auto image = snapshotOnWhite(zone);
    const auto darkness = [&](int x, int y) { return 1.0f - image.getPixelAt(x, y).getBrightness(); };
    for (int i = 0; i < (int) cases.size(); ++i)
    {
        const auto& beatCase = cases[(size_t) i];
        SCOPED_TRACE(beatCase.seconds);
        EXPECT_EQ(zone.getBeatMarkX(i), beatCase.expectedX);
        const auto x = beatCase.expectedX;
        // Drawn on its pixel, not beside it.
        EXPECT_GT(darkness(x, 60), 0.3f);
        if (x >= 4)
        {
            EXPECT_LT(darkness(x - 3, 60), 0.05f);
        }
        // Bar lines reach into the label strip at the top; beat ticks leave it free.
        if (beatCase.barNumber > 0)
            EXPECT_GT(darkness(x, 5), 0.6f);
        else
            EXPECT_LT(darkness(x, 5), 0.05f);
    }
    // The bar number is written beside its line at the bottom.
    float numberInk = 0.0f;
    for (int x = 79; x < 90; ++x)
        for (int y = 87; y < 100; ++y)
            numberInk = juce::jmax(numberInk, darkness(x, y));
    EXPECT_GT(numberInk, 0.5f);

    EXPECT_EQ(zone.getBeatMarkX(-1), -1);
    EXPECT_EQ(zone.getBeatMarkX((int) cases.size()), -1);
}

// Hours of 4/4 at 120 BPM on 800 pixels: beats closer than a pixel must not paint the zones
// black; every so many bars keep their line and number.
TEST_F(DrawnZoneTest, ALongFileZoomedOutKeepsItsZonesVisible)
{
    for (const double hours : { 3.0, 1.0, 0.2 })
    {
        SCOPED_TRACE(std::to_string(hours) + " hours");
        const double length = hours * 3600.0;
        zone.setLengthInSeconds(length);
        std::vector<DrawnZone::BeatMark> marks;
        for (int beat = 0; beat * 0.5 < length; ++beat)
            marks.push_back({ beat * 0.5, beat % 4 == 0 ? beat / 4 + 1 : 0 });
        zone.setBeatMarks(marks);

        const auto image = snapshotOnWhite(zone);
        const auto darkness = [&](int x, int y) { return 1.0f - image.getPixelAt(x, y).getBrightness(); };
        int clearColumns = 0, lineColumns = 0;
        for (int x = 0; x < 800; ++x)
        {
            clearColumns += darkness(x, 60) < 0.05f ? 1 : 0;
            lineColumns += darkness(x, 5) > 0.6f ? 1 : 0;
        }
        EXPECT_GT(clearColumns, 800 * 3 / 4);
        EXPECT_GT(lineColumns, 10);
        float numberInk = 0.0f;
        for (int x = 0; x < 800; ++x)
            for (int y = 87; y < 100; ++y)
                numberInk = juce::jmax(numberInk, darkness(x, y));
        EXPECT_GT(numberInk, 0.5f);
    }
}

// Thousands of chords on 800 pixels: the zones' colours show, not a wall of boundary lines;
// zones wide enough keep their line.
TEST_F(DrawnZoneTest, ZonesNarrowerThanAFewPixelsDropTheirLine)
{
    const int numZones = 3000;
    for (int i = 0; i < numZones; ++i)
        zone.addCuePointRelative((float) i / (float) numZones,
                                 i % 2 == 0 ? juce::Colours::lightgreen : juce::Colours::lightblue, "C");
    const auto image = snapshotOnWhite(zone);
    int reddish = 0;
    for (int x = 0; x < 800; ++x)
    {
        const auto pixel = image.getPixelAt(x, 60);
        reddish += pixel.getRed() > 2 * pixel.getGreen() ? 1 : 0;
    }
    EXPECT_LT(reddish, 800 / 20);

    zone.removeCuePoints();
    zone.addCuePointRelative(0.25f, juce::Colours::lightgreen, "C");
    zone.addCuePointRelative(0.252f, juce::Colours::lightblue, "G");
    zone.addCuePointRelative(0.5f, juce::Colours::lightgreen, "C");
    EXPECT_FALSE(zone.isLineVisible(0)) << "1.6 pixels wide";
    EXPECT_TRUE(zone.isLineVisible(1)) << "198 pixels wide";
    EXPECT_TRUE(zone.isLineVisible(2)) << "to the end";
    // Zoomed in, the narrow zone gets its line back.
    zone.setSize(8000, 100);
    EXPECT_TRUE(zone.isLineVisible(0));
}

TEST_F(DrawnZoneTest, NoBeatsDrawNothing)
{
    zone.setLengthInSeconds(8.0);
    const auto blank = snapshotOnWhite(zone);
    zone.setBeatMarks({ { 1.0, 1 }, { 2.0, 0 } });
    zone.setBeatMarks({});
    const auto image = snapshotOnWhite(zone);
    for (int x = 0; x < 800; x += 7)
        for (int y = 0; y < 100; y += 9)
            ASSERT_EQ(image.getPixelAt(x, y), blank.getPixelAt(x, y)) << x << ", " << y;

    // A reset for the next file forgets the beats.
    zone.setBeatMarks({ { 1.0, 1 } });
    zone.reset();
    EXPECT_EQ(zone.getNumBeatMarks(), 0);
}

TEST_F(DrawnZoneTest, DragSelectsAPassageAndAClickOutsideClearsIt)
{
    zone.setLengthInSeconds(8.0);
    int announced = 0;
    zone.onSelectionChanged = [&] { ++announced; };

    // A shaky click (under the drag threshold) only seeks.
    zone.mouseDown(TestMouseEvents::makeEvent(zone, { 300.0f, 50.0f }));
    zone.mouseDrag(TestMouseEvents::makeEvent(zone, { 302.0f, 50.0f }));
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { 302.0f, 50.0f }));
    EXPECT_TRUE(zone.getSelection().isEmpty());
    EXPECT_EQ(announced, 0);

    // Right to left works as well as left to right.
    zone.mouseDown(TestMouseEvents::makeEvent(zone, { 500.0f, 50.0f }));
    EXPECT_DOUBLE_EQ(zone.getNewPlayPosition(), 5.0) << "the press of a drag seeks to where it starts";
    zone.mouseDrag(TestMouseEvents::makeEvent(zone, { 350.0f, 50.0f }));
    zone.mouseDrag(TestMouseEvents::makeEvent(zone, { 200.0f, 50.0f }));
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { 200.0f, 50.0f }));
    EXPECT_DOUBLE_EQ(zone.getSelection().getStart(), 2.0);
    EXPECT_DOUBLE_EQ(zone.getSelection().getEnd(), 5.0);
    EXPECT_EQ(announced, 1);

    // Dragging past the end stops at the end of the file.
    zone.mouseDown(TestMouseEvents::makeEvent(zone, { 700.0f, 50.0f }));
    zone.mouseDrag(TestMouseEvents::makeEvent(zone, { 950.0f, 50.0f }));
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { 950.0f, 50.0f }));
    EXPECT_DOUBLE_EQ(zone.getSelection().getStart(), 7.0);
    EXPECT_DOUBLE_EQ(zone.getSelection().getEnd(), 8.0);
    EXPECT_EQ(announced, 2);

    // A click inside keeps it; a click outside clears it and says so.
    zone.mouseDown(TestMouseEvents::makeEvent(zone, { 750.0f, 50.0f }));
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { 750.0f, 50.0f }));
    EXPECT_FALSE(zone.getSelection().isEmpty());
    EXPECT_EQ(announced, 2);
    zone.mouseDown(TestMouseEvents::makeEvent(zone, { 100.0f, 50.0f }));
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { 100.0f, 50.0f }));
    EXPECT_TRUE(zone.getSelection().isEmpty());
    EXPECT_EQ(announced, 3);
    EXPECT_DOUBLE_EQ(zone.getNewPlayPosition(), 1.0) << "the click still seeks";
}
}
