#include "display/TEZAudioThumbnail.h"
#include "support/TestAudioFiles.h"
#include "support/TestMessageLoop.h"
#include "support/TestMouseEvents.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;
constexpr juce::int64 tenSeconds = 441000;

// A thumbnail 500 pixels wide. No file is needed for the numbers: init takes the
// length and rate directly (a missing file just draws no waveform).
class TEZAudioThumbnailTest : public ::testing::Test
{
protected:
    TEZAudioThumbnailTest()
    {
        formatManager.registerBasicFormats();
        thumbnail.setSize(500, 200);
    }

    // Loads a 10 s file at zoom factor 1 x (1 + initialZoom).
    void loadTenSeconds(float initialZoom = 1.0f) { thumbnail.init(juce::File(), tenSeconds, rate, initialZoom); }

    DrawnZone& zone() { return thumbnail.getZone(); }

    // Lets the scroll bar deliver its asynchronous reports of view moves.
    static void deliverPendingMessages() { TestMessageLoop::pump(30); }

    juce::AudioFormatManager formatManager;
    TEZAudioThumbnail thumbnail { formatManager };
};

TEST_F(TEZAudioThumbnailTest, StartsEmptyWithTheMessageCoveringTheView)
{
    EXPECT_TRUE(thumbnail.getMessageLabel().isVisible());
    EXPECT_EQ(thumbnail.getMessageLabel().getBounds(), thumbnail.getLocalBounds());
    EXPECT_EQ(thumbnail.getMessageLabel().getText(), "Press load to open a file, or drag a file here.");
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 1.0f);
    // The first layout met a zone 0 pixels wide and kept the view at the start.
    EXPECT_EQ(thumbnail.getViewPositionX(), 0);
    EXPECT_EQ(zone().getWidth(), 500);
    EXPECT_EQ(zone().getHeight(), 200 - thumbnail.getScrollBarThickness() - 3);

    thumbnail.setTextIfNothingsIsLoaded("Nothing here");
    EXPECT_EQ(thumbnail.getMessageLabel().getText(), "Nothing here");
}

TEST_F(TEZAudioThumbnailTest, InitShowsTheFirstHalfAtZoomTwo)
{
    loadTenSeconds();
    EXPECT_FALSE(thumbnail.getMessageLabel().isVisible());
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 2.0f);
    EXPECT_EQ(zone().getWidth(), 1000);
    EXPECT_DOUBLE_EQ(thumbnail.getLengthSeconds(), 10.0);
    EXPECT_DOUBLE_EQ(zone().getLengthInSeconds(), 10.0);

    auto& bar = thumbnail.getHorizontalScrollBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.getMaximumRangeLimit(), 1000.0);
    EXPECT_EQ(bar.getCurrentRange(), juce::Range<double>(0.0, 500.0));

    // Another file starts again from zoom factor 1 x 2, not from the current factor.
    zone().changeZoom(2.0f);
    loadTenSeconds();
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 2.0f);
}

TEST_F(TEZAudioThumbnailTest, LengthsBeyondThirtyTwoBitsSurvive)
{
    // 13.5 h at 44.1 kHz and 3.1 h at 192 kHz both pass 2^31 samples.
    const juce::int64 longAt44k = (juce::int64)(13.5 * 3600.0 * 44100.0);
    thumbnail.init(juce::File(), longAt44k, 44100.0, 1.0f);
    EXPECT_EQ(thumbnail.getNumSamples(), longAt44k);
    EXPECT_DOUBLE_EQ(thumbnail.getLengthSeconds(), 13.5 * 3600.0);

    const juce::int64 longAt192k = (juce::int64)(3.1 * 3600.0 * 192000.0);
    thumbnail.init(juce::File(), longAt192k, 192000.0, 1.0f);
    EXPECT_NEAR(thumbnail.getLengthSeconds(), 3.1 * 3600.0, 1e-6);

    thumbnail.addCuePoint(3600.0f * 1.55f, juce::Colours::blue, "C");
    EXPECT_NEAR(thumbnail.getCuepointPositionRelative(0), 0.5f, 1e-6f);
}

TEST_F(TEZAudioThumbnailTest, CuePointsInSecondsAndSamplesBecomeRelative)
{
    loadTenSeconds();
    thumbnail.addCuePoint(2.5f, juce::Colours::blue, "C");
    thumbnail.addCuePoint((int) (tenSeconds / 2), juce::Colours::red, "G");
    ASSERT_EQ(thumbnail.getNumOfCuepoints(), 2);
    EXPECT_FLOAT_EQ(thumbnail.getCuepointPositionRelative(0), 0.25f);
    EXPECT_FLOAT_EQ(thumbnail.getCuepointPositionRelative(1), 0.5f);
    EXPECT_FLOAT_EQ(thumbnail.getCuepointPositionInSec(1), 5.0f);
    EXPECT_EQ(thumbnail.getCuepointPositionRelative(2), 0.0f);

    thumbnail.removeCuePoints();
    EXPECT_EQ(thumbnail.getNumOfCuepoints(), 0);
}

TEST_F(TEZAudioThumbnailTest, CuePointsWhileNothingIsLoadedAreIgnored)
{
    thumbnail.addCuePoint(2.5f, juce::Colours::blue, "C");
    thumbnail.addCuePoint(1000, juce::Colours::blue, "C");
    EXPECT_EQ(thumbnail.getNumOfCuepoints(), 0);

    loadTenSeconds();
    thumbnail.addCuePoint(2.5f, juce::Colours::blue, "C");
    thumbnail.reset();
    EXPECT_EQ(thumbnail.getNumOfCuepoints(), 0);
    EXPECT_TRUE(thumbnail.getMessageLabel().isVisible());
    EXPECT_EQ(thumbnail.getNumSamples(), 0);
    thumbnail.addCuePoint(2.5f, juce::Colours::blue, "C");
    EXPECT_EQ(thumbnail.getNumOfCuepoints(), 0);
}

TEST_F(TEZAudioThumbnailTest, ZoomButtonsStepByTenPercentWithinOneToHundred)
{
    thumbnail.buttonClicked(&thumbnail.getZoomOutButton());
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 1.0f);

    for (int press = 0; press < 48; ++press)
        thumbnail.buttonClicked(&thumbnail.getZoomInButton());
    EXPECT_NEAR(zone().getZoomFactor(), std::pow(1.1f, 48.0f), 0.01f); // about 97
    EXPECT_LT(zone().getZoomFactor(), 100.0f);
    thumbnail.buttonClicked(&thumbnail.getZoomInButton());
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 100.0f);
    thumbnail.buttonClicked(&thumbnail.getZoomInButton());
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 100.0f);
    EXPECT_EQ(zone().getWidth(), 50000);

    thumbnail.buttonClicked(&thumbnail.getZoomOutButton());
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 90.0f);
}

TEST_F(TEZAudioThumbnailTest, ViewPagesWhenTheCursorPassesTheRightEdge)
{
    loadTenSeconds(3.0f); // zoom factor 4: the zone is 2000 pixels wide
    ASSERT_EQ(zone().getWidth(), 2000);
    thumbnail.setIsPlaying(true);

    thumbnail.setPlayPosition(1.0); // cursor at 200, inside the view
    thumbnail.timerCallback();
    EXPECT_TRUE(zone().isCursorVisible());
    EXPECT_EQ(zone().getCurrentPositionMarkerPosX(), 200);
    EXPECT_EQ(thumbnail.getViewPositionX(), 0);

    thumbnail.setPlayPosition(3.0); // cursor at 600, past the right edge at 500
    thumbnail.timerCallback();
    EXPECT_EQ(thumbnail.getViewPositionX(), 600);

    // The scroll bar's own report of that move is not the user scrolling.
    deliverPendingMessages();
    EXPECT_TRUE(zone().getViewShouldFollowCursor());

    thumbnail.setPlayPosition(6.0); // cursor at 1200, past 600 + 500
    thumbnail.timerCallback();
    EXPECT_EQ(thumbnail.getViewPositionX(), 1200);

    thumbnail.setPlayPosition(2.0); // a jump back pages back
    thumbnail.timerCallback();
    EXPECT_EQ(thumbnail.getViewPositionX(), 400);
}

TEST_F(TEZAudioThumbnailTest, ScrollingDuringPlaybackStopsFollowingUntilPlayOrClick)
{
    loadTenSeconds(3.0f);
    thumbnail.setIsPlaying(true);
    thumbnail.setPlayPosition(0.5);
    thumbnail.timerCallback();

    thumbnail.scrollBarMoved(&thumbnail.getHorizontalScrollBar(), 800.4);
    EXPECT_EQ(thumbnail.getViewPositionX(), 800);
    EXPECT_FALSE(zone().getViewShouldFollowCursor());
    thumbnail.setPlayPosition(9.0);
    thumbnail.timerCallback();
    EXPECT_EQ(thumbnail.getViewPositionX(), 800) << "not following any more";

    // A click follows again.
    zone().mouseDown(TestMouseEvents::makeEvent(zone(), { 100.0f, 50.0f }));
    EXPECT_TRUE(zone().getViewShouldFollowCursor());

    // Horizontal wheel scrolls by a fraction of the visible width and stops following.
    thumbnail.getHorizontalScrollBar().setCurrentRangeStart(0.0);
    thumbnail.setViewPosition(1000, 0);
    thumbnail.mouseWheelMove(TestMouseEvents::makeEvent(thumbnail, { 100.0f, 50.0f }),
                             TestMouseEvents::makeWheel(0.2f, 0.0f));
    EXPECT_EQ(thumbnail.getViewPositionX(), 900);
    EXPECT_FALSE(zone().getViewShouldFollowCursor());

    // A new start of playback follows again.
    thumbnail.setIsPlaying(false);
    thumbnail.setIsPlaying(true);
    EXPECT_TRUE(zone().getViewShouldFollowCursor());

    // Zoom buttons during playback stop following too.
    thumbnail.buttonClicked(&thumbnail.getZoomInButton());
    EXPECT_FALSE(zone().getViewShouldFollowCursor());
}

TEST_F(TEZAudioThumbnailTest, WheelZoomKeepsThePointUnderThePointer)
{
    loadTenSeconds(); // zone 1000 wide, view at 0
    thumbnail.setViewPosition(200, 0);
    // The pointer at x 250 in the view is zone x 450, i.e. 45 % of the file.
    thumbnail.mouseWheelMove(TestMouseEvents::makeEvent(thumbnail, { 250.0f, 50.0f }),
                             TestMouseEvents::makeWheel(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(zone().getZoomFactor(), 4.0f);
    ASSERT_EQ(zone().getWidth(), 2000);
    EXPECT_EQ(thumbnail.getViewPositionX(), 2000 * 450 / 1000 - 250);
}

TEST_F(TEZAudioThumbnailTest, ResizeKeepsTheRelativeScrollPosition)
{
    loadTenSeconds(3.0f);               // zone 2000 wide
    thumbnail.setViewPosition(1000, 0); // view starts at the middle
    deliverPendingMessages();

    thumbnail.setSize(600, 200);
    EXPECT_EQ(zone().getWidth(), 2400);
    EXPECT_EQ(thumbnail.getViewPositionX(), 1200);
    deliverPendingMessages();
    EXPECT_EQ(thumbnail.getViewPositionX(), 1200);

    thumbnail.setSize(400, 150);
    EXPECT_EQ(zone().getWidth(), 1600);
    EXPECT_EQ(thumbnail.getViewPositionX(), 800);
    EXPECT_EQ(zone().getHeight(), 150 - thumbnail.getScrollBarThickness() - 3);
    // The zoom buttons stay in the top right corner, "-" left of "+".
    EXPECT_EQ(thumbnail.getZoomOutButton().getBounds(), juce::Rectangle<int>(352, 0, 24, 24));
    EXPECT_EQ(thumbnail.getZoomInButton().getBounds(), juce::Rectangle<int>(376, 0, 24, 24));
}

TEST_F(TEZAudioThumbnailTest, ClickInTheWaveformIsPassedOnAsNewPlayPosition)
{
    TestMouseEvents::ChangeCounter counter;
    thumbnail.addChangeListener(&counter);
    loadTenSeconds(); // zone 1000 wide
    zone().mouseDown(TestMouseEvents::makeEvent(zone(), { 250.0f, 50.0f }));
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return counter.count == 1; }, 2000));
    EXPECT_DOUBLE_EQ(thumbnail.getNewPlayPosition(), 2.5);
    thumbnail.removeChangeListener(&counter);
}

TEST_F(TEZAudioThumbnailTest, LoadsTheWaveformOfARealFile)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("tone.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(2, 22050, rate, 440.0, 0.5f), rate));
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    ASSERT_NE(reader, nullptr);

    thumbnail.init(file, reader.get());
    EXPECT_EQ(thumbnail.getNumSamples(), 22050);
    EXPECT_DOUBLE_EQ(thumbnail.getLengthSeconds(), 0.5);
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return zone().isWaveformFullyLoaded(); }, 10000));

    // A directory is no waveform source and leaves nothing loading.
    thumbnail.init(directory.getDirectory(), 100, rate, 1.0f);
    EXPECT_FALSE(thumbnail.getMessageLabel().isVisible());
}
}
