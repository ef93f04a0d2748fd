#pragma once
#include "display/DrawnZone.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The waveform overview: a horizontally scrollable, zoomable view of a DrawnZone
// with "+"/"-" zoom buttons, a message while nothing is loaded, wheel zoom around the
// pointer, wheel scroll, and a 20 ms timer that moves the play cursor and pages the
// view along with playback. Converts seconds and samples into the zone's relative
// positions. A click into the waveform is passed on as a change message; listeners
// read getNewPlayPosition(). Message thread only.
class TEZAudioThumbnail : public juce::Viewport,
                          public juce::Button::Listener,
                          public juce::ChangeListener,
                          private juce::Timer,
                          public juce::ChangeBroadcaster
{
public:
    // The format manager is shared with the zone and must outlive this component.
    explicit TEZAudioThumbnail(juce::AudioFormatManager& formatManager);
    ~TEZAudioThumbnail() override;

    // Loads `file` with the reader's length and rate at the application's zoom (factor 2).
    // A null reader leaves the view empty.
    void init(const juce::File& file, juce::AudioFormatReader* reader);
    // Loads `file`: the waveform starts at zoom factor 1 x (1 + initialZoom).
    void init(const juce::File& file, juce::int64 lengthInSamples, double sampleRate, float initialZoom);
    // Back to the empty state: message shown, no waveform, no cue points, zoom factor 1.
    void reset();

    // Adds a chord zone starting at `seconds`; ignored while nothing is loaded.
    // `shorterNames`: forms of `text` for a zone too narrow for it, longest first.
    void addCuePoint(float seconds, juce::Colour colour, juce::String text, juce::StringArray shorterNames = {});
    // Adds a chord zone starting at `samplePosition`; ignored while nothing is loaded.
    void addCuePoint(int samplePosition, juce::Colour colour, juce::String text);
    void removeCuePoints();
    void reDrawCuePoints();
    int getNumOfCuepoints() const;
    // 0 for an index outside the list.
    float getCuepointPositionRelative(int i) const;
    float getCuepointPositionInSec(int i) const;

    void setIsPlaying(bool playing);
    void setPlayPosition(double seconds);
    // The position in seconds the user clicked last.
    double getNewPlayPosition() const;
    void setViewShouldFollowCursor(bool shouldFollow);
    // Pages the view so the cursor is in sight, as the timer does, without moving the cursor.
    void makeViewFollowCursor();
    void setTextIfNothingsIsLoaded(const juce::String& text);

    juce::int64 getNumSamples() const { return numSamples; }
    double getLengthSeconds() const { return lengthSeconds; }
    DrawnZone& getZone() { return zone; }
    const DrawnZone& getZone() const { return zone; }
    juce::Button& getZoomInButton() { return zoomInButton; }
    juce::Button& getZoomOutButton() { return zoomOutButton; }
    const juce::Label& getMessageLabel() const { return messageLabel; }
    // One tick of the 20 ms timer: moves the cursor and pages the view.
    void timerCallback() override;

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void scrollBarMoved(juce::ScrollBar* scrollBar, double newRangeStart) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    int getZoneHeight() const;

    DrawnZone zone;
    juce::TextButton zoomInButton;
    juce::TextButton zoomOutButton;
    juce::Label messageLabel;
    // 64-bit: a 32-bit count wraps for long files (13.5 h at 44.1 kHz).
    juce::int64 numSamples = 0;
    double lengthSeconds = 0.0;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TEZAudioThumbnail)
};
