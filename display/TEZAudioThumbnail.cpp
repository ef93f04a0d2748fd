/*
 * Wraps a DrawnZone in a horizontally scrolling viewport and keeps the zone as wide as the view
 * times its zoom factor. Across resizes, the view's left edge stays at the same relative place in
 * the zone. Loading turns a file's sample count and rate into seconds, and cue points given in
 * seconds or samples are divided by that length into the zone's 0..1 positions. A 20 ms timer
 * first moves the zone's cursor and then pages the view to it while playback runs and following is
 * on; scrolling by wheel or scroll bar during playback turns following off. Each view move made
 * here is followed by replaceDescription, and the zone's click messages are re-sent to this
 * component's listeners.
 */
#include "display/TEZAudioThumbnail.h"

#include <cmath>

namespace
{
const juce::Colour separatorColour { 0xffbcbcbc };
// The grey line between the zone and the scroll bar.
constexpr int separatorHeight = 3;
constexpr int zoomButtonSize = 24;
constexpr float zoomStep = 0.1f;
}

TEZAudioThumbnail::TEZAudioThumbnail(juce::AudioFormatManager& formatManager)
    : juce::Viewport(juce::String()), zone(formatManager)
{
    zone.setBounds(0, 0, 1, 1);
    // false: the zone is a member, so the viewport must not delete it.
    setViewedComponent(&zone, false);
    // At construction the viewport is still 0 pixels wide, so the zone starts 0 wide; resized()
    // later sets the real size.
    zone.setSize((int) ((float) getWidth() * zone.getZoomFactor()),
                 juce::jmax(0, getHeight() - getScrollBarThickness()));

    zoomInButton.setButtonText("+");
    zoomInButton.addListener(this);
    addAndMakeVisible(zoomInButton);
    zoomOutButton.setButtonText("-");
    zoomOutButton.addListener(this);
    addAndMakeVisible(zoomOutButton);

    messageLabel.setText("Press load to open a file, or drag a file here.", juce::dontSendNotification);
    messageLabel.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 24.0f, juce::Font::plain));
    messageLabel.setColour(juce::Label::textColourId, juce::Colours::black);
    messageLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(messageLabel);

    // The bar stays shown even when the whole zone fits, matching the room getZoneHeight() always
    // subtracts for it.
    getHorizontalScrollBar().setAutoHide(false);
    // Drives timerCallback, which moves the cursor and pages the view every 20 ms.
    startTimer(20);
    // Lets the zone's click, a new play position, reach changeListenerCallback.
    zone.addChangeListener(this);
}

TEZAudioThumbnail::~TEZAudioThumbnail()
{
    // Callbacks stop before the zone is detached, and it is detached without deletion because it
    // is a member destroyed after this body.
    zone.removeChangeListener(this);
    stopTimer();
    setViewedComponent(nullptr, false);
}

int TEZAudioThumbnail::getZoneHeight() const
{
    // The room left for the zone above the scroll bar and the separator; for example, a 200-pixel
    // view with an 18-pixel bar gives 179, and the result is never negative.
    return juce::jmax(0, getHeight() - getScrollBarThickness() - separatorHeight);
}

void TEZAudioThumbnail::init(const juce::File& file, juce::AudioFormatReader* reader)
{
    if (reader == nullptr)
    {
        // A null reader is a caller error in debug builds; release builds fall back to the empty
        // view.
        jassertfalse;
        reset();
        return;
    }
    // A delta of 1 on the factor 1 left by reset() gives factor 2.
    init(file, reader->lengthInSamples, reader->sampleRate, 1.0f);
}

void TEZAudioThumbnail::init(const juce::File& file, juce::int64 lengthInSamples, double sampleRate, float initialZoom)
{
    // Clears earlier cue points and zoom first, so the zoom below starts from factor 1.
    reset();
    messageLabel.setVisible(false);
    zone.setFile(file);
    numSamples = juce::jmax((juce::int64) 0, lengthInSamples);
    // For example, 441000 samples at 44100 Hz give 10 s; a rate of 0 or less gives 0 s, and then
    // addCuePoint ignores every call.
    lengthSeconds = sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0;
    zone.setLengthInSeconds(lengthSeconds);
    // changeZoom multiplies the factor by (1 + delta); from factor 1 this gives 1 + initialZoom,
    // which the zone clamps to 1..100.
    zone.changeZoom(initialZoom / zone.getZoomFactor());
}

void TEZAudioThumbnail::reset()
{
    // Cue points are removed here because zone.reset() keeps them.
    zone.removeCuePoints();
    messageLabel.setVisible(true);
    numSamples = 0;
    lengthSeconds = 0.0;
    // The unzoomed size, matching the factor 1 that zone.reset() restores.
    zone.setSize(getWidth(), getZoneHeight());
    zone.reset();
}

void TEZAudioThumbnail::addCuePoint(float seconds, juce::Colour colour, juce::String text,
                                    juce::StringArray shorterNames)
{
    // Nothing loaded: a relative position would divide by zero.
    if (lengthSeconds <= 0.0)
        return;
    // The division is done in double before narrowing; 30 s in a 120 s file gives 0.25.
    zone.addCuePointRelative((float) ((double) seconds / lengthSeconds), colour, std::move(text),
                             std::move(shorterNames));
}

void TEZAudioThumbnail::addCuePoint(int samplePosition, juce::Colour colour, juce::String text)
{
    if (numSamples <= 0)
        return;
    // For example, 22050 of 88200 samples gives 0.25; no shorter names are passed, so only the
    // full text can fill the label.
    zone.addCuePointRelative((float) samplePosition / (float) numSamples, colour, std::move(text));
}

void TEZAudioThumbnail::removeCuePoints()
{
    zone.removeCuePoints();
}

void TEZAudioThumbnail::reDrawCuePoints()
{
    zone.reDrawCuePoints();
}

int TEZAudioThumbnail::getNumOfCuepoints() const
{
    return zone.getNumOfCuepoints();
}

float TEZAudioThumbnail::getCuepointPositionRelative(int i) const
{
    return zone.getCuepointPositionRelative(i);
}

float TEZAudioThumbnail::getCuepointPositionInSec(int i) const
{
    return zone.getCuepointPositionInSec(i);
}

void TEZAudioThumbnail::setIsPlaying(bool playing)
{
    zone.setIsPlaying(playing);
}

void TEZAudioThumbnail::setPlayPosition(double seconds)
{
    zone.setPlayPosition(seconds);
}

double TEZAudioThumbnail::getNewPlayPosition() const
{
    return zone.getNewPlayPosition();
}

void TEZAudioThumbnail::setViewShouldFollowCursor(bool shouldFollow)
{
    zone.setViewShouldFollowCursor(shouldFollow);
}

void TEZAudioThumbnail::makeViewFollowCursor()
{
    // Pages only while playing, while following is on and while the cursor is shown; after a user
    // scroll turns following off, the view stays put until playback starts again.
    if (! zone.getIsPlaying() || ! zone.getViewShouldFollowCursor() || ! zone.isCursorVisible())
        return;

    const auto cursorX = zone.getCurrentPositionMarkerPosX();
    // Both values are zone pixels. With a 500-pixel view at 0, a cursor at 501 moves the view to
    // 501; a cursor at 300 with the view at 1000 moves it back to 300.
    const auto viewX = getViewPositionX();
    // Page so the cursor lands at the left edge: forward at the right edge, back after a jump.
    if (cursorX < viewX || cursorX > viewX + getWidth())
        setViewPosition(cursorX, 0);
    // Keeps the label of the zone cut by the left edge in sight after any paging.
    zone.replaceDescription(getViewPositionX());
}

void TEZAudioThumbnail::setTextIfNothingsIsLoaded(const juce::String& text)
{
    messageLabel.setText(text, juce::dontSendNotification);
}

void TEZAudioThumbnail::timerCallback()
{
    // The cursor moves first, so the paging below uses this tick's x.
    zone.updateCursorPosition();
    makeViewFollowCursor();
}

void TEZAudioThumbnail::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A mostly vertical wheel zooms; a mostly horizontal one scrolls.
    if (std::abs(wheel.deltaY) > std::abs(wheel.deltaX))
    {
        // Zoom around the pointer: the waveform point under it stays under it.
        const auto pointerX = (float) event.getEventRelativeTo(this).x;
        const auto pointerInZoneX = (float) event.getEventRelativeTo(&zone).x;
        const auto oldWidth = (float) zone.getWidth();
        zone.changeZoom(wheel.deltaY);
        const auto newWidth = (float) zone.getWidth();
        // For example, with the pointer 100 pixels into a view at 400, it sits at 500 of a
        // 1000-pixel zone; at 1100 pixels the view goes to 1100 × 0.5 − 100 = 450, keeping zone x
        // 550 under the pointer.
        const auto newViewX = oldWidth > 0.0f ? (int) (newWidth * (pointerInZoneX / oldWidth) - pointerX) : 0;
        setViewPosition(newViewX, 0);
    }
    else
    {
        // deltaX is a fraction of the visible width: 0.5 on a 600-pixel view moves the view 300
        // pixels left.
        setViewPosition((int) ((float) getViewPositionX() - wheel.deltaX * (float) getMaximumVisibleWidth()),
                        getViewPositionY());
        // Scrolling by hand during playback stops the view jumping back to the cursor.
        if (zone.getIsPlaying())
            zone.setViewShouldFollowCursor(false);
    }
    zone.replaceDescription(getViewPositionX());
}

void TEZAudioThumbnail::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    g.setColour(separatorColour);
    // Drawn at y = getZoneHeight(), so the strip fills the gap between the zone's bottom and the
    // scroll bar.
    g.fillRect(0, getHeight() - getScrollBarThickness() - separatorHeight, getWidth(), separatorHeight);
}

void TEZAudioThumbnail::resized()
{
    // Taken before the base class lays out, which would clamp the view to the old zone width.
    const auto oldZoneWidth = zone.getWidth();
    // The first layout finds a zone 0 pixels wide: keep the view at the start.
    const auto relativeViewX = oldZoneWidth > 0 ? (float) getViewPositionX() / (float) oldZoneWidth : 0.0f;

    juce::Viewport::resized();

    const auto w = getWidth();
    // The zoom buttons sit at the top right, "-" to the left of "+".
    zoomOutButton.setBounds(w - 2 * zoomButtonSize, 0, zoomButtonSize, zoomButtonSize);
    zoomInButton.setBounds(w - zoomButtonSize, 0, zoomButtonSize, zoomButtonSize);

    // For example, 800 pixels wide at factor 2.5 gives a 2000-pixel zone.
    zone.setSize((int) ((float) w * zone.getZoomFactor()), getZoneHeight());
    // Keeps the same relative view position, rounded: 500 of a 1000-pixel zone is 0.5, which
    // becomes 1000 of 2000.
    setViewPosition((int) std::floor((float) zone.getWidth() * relativeViewX + 0.5f), getViewPositionY());
    zone.replaceDescription(getViewPositionX());

    // The message covers the whole view; init hides it and reset shows it again.
    messageLabel.setBounds(getLocalBounds());
}

void TEZAudioThumbnail::scrollBarMoved(juce::ScrollBar* scrollBar, double newRangeStart)
{
    if (scrollBar != &getHorizontalScrollBar())
    {
        // The vertical bar gets the default handling.
        juce::Viewport::scrollBarMoved(scrollBar, newRangeStart);
        return;
    }

    const auto newViewX = juce::roundToInt(newRangeStart);
    // The bar also reports, asynchronously, every move the program made itself (paging,
    // zoom, resize); only a move away from the current view is the user's scrolling.
    if (zone.getIsPlaying() && newViewX != getViewPositionX())
        zone.setViewShouldFollowCursor(false);
    setViewPosition(newViewX, getViewPositionY());
    zone.replaceDescription(getViewPositionX());
}

void TEZAudioThumbnail::buttonClicked(juce::Button* button)
{
    if (button == &zoomInButton)
        zone.changeZoom(zoomStep);
    else if (button == &zoomOutButton)
        zone.changeZoom(-zoomStep);
}

void TEZAudioThumbnail::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Re-sent so listeners of this component can read getNewPlayPosition().
    if (source == &zone)
        sendChangeMessage();
}
