#pragma once
#include "display/Cuepoint.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

// The scrolled content of the waveform view: the file's waveform, one marker line,
// coloured zone and label per cue point, beat ticks and numbered bar lines, the selected
// passage, and the play cursor (a white line with a dark edge and a head). A label shows
// the longest form of its name that fits its zone; where none fits, the names of the bars
// take that place, as far as they fit. Positions are
// relative to the file (0 = start, 1 = end), so everything follows the zone's width;
// zooming makes the zone wider than its parent. A click picks a new play position,
// announced through the change broadcaster; a drag selects a passage, announced through
// onSelectionChanged. Message thread only.
class DrawnZone : public juce::Component, public juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    // One beat: a thin tick, or at a downbeat (barNumber > 0) a stronger line with the number.
    struct BeatMark
    {
        double seconds = 0.0;
        int barNumber = 0;
    };

    explicit DrawnZone(juce::AudioFormatManager& formatManager);
    ~DrawnZone() override;

    // Starts loading the waveform of `file` in the background; a directory is ignored.
    void setFile(const juce::File& file);
    // No waveform, zoom factor 1, following on, length 0, no beats, no selection. Cue points stay.
    void reset();

    // The chord at the start of a bar, from its full name down to its shortest form.
    struct BarName
    {
        double seconds = 0.0;
        juce::StringArray names;
    };

    // Replaces the beat grid (ascending seconds); an empty list draws nothing.
    void setBeatMarks(std::vector<BeatMark> marks);
    int getNumBeatMarks() const { return (int) beatMarks.size(); }
    // Where beat i is drawn, in whole pixels of this component; -1 outside the list.
    int getBeatMarkX(int i) const;

    // The bars' names for zones too narrow for their own (ascending seconds).
    void setBarNames(std::vector<BarName> names);
    // The bar names drawn by the last paint, for layout checks.
    const juce::StringArray& getDrawnBarNames() const { return drawnBarNames; }

    // The selected passage in seconds; empty when there is none.
    juce::Range<double> getSelection() const { return selection; }
    // Clamped to the file; a range shorter than minimumSelectionSeconds clears it.
    void setSelection(juce::Range<double> seconds);
    void clearSelection() { setSelection({}); }
    // Called after a drag ends with a new selection and whenever a click clears it.
    std::function<void()> onSelectionChanged;

    // Appends a cue point at relative `position`; its zone reaches to the right end
    // and the previous zone is shortened to end here. Callers add in ascending order.
    void addCuePointRelative(float position, juce::Colour colour, juce::String description,
                             juce::StringArray shorterNames = {});
    void removeCuePoints();
    // Lays every drawn part out again for the current size.
    void reDrawCuePoints();
    // Moves the label of the zone cut by the view's left edge `viewX` into sight.
    void replaceDescription(int viewX);

    // Multiplies the zoom factor by (1 + delta), kept within 1..100, and resizes to
    // parent width x factor. Zooming during playback stops the view following the cursor.
    virtual void changeZoom(float delta);
    // Shows the cursor at the play position while playing; hides it otherwise.
    void updateCursorPosition();
    void drawChannels(juce::Graphics& g);

    int getNumOfCuepoints() const;
    // Relative position of cue point i; 0 for an index outside the list.
    float getCuepointPositionRelative(int i) const;
    // Start of cue point i in seconds; 0 for an index outside the list.
    float getCuepointPositionInSec(int i) const;
    float getZoomFactor() const { return zoomFactor; }
    // The cursor's x in whole pixels of this component (the middle of its line).
    int getCurrentPositionMarkerPosX() const;
    bool getViewShouldFollowCursor() const { return viewShouldFollowCursor; }
    void setViewShouldFollowCursor(bool shouldFollow) { viewShouldFollowCursor = shouldFollow; }
    bool getIsPlaying() const { return isPlaying; }
    // A start of playback (false to true) turns following on again.
    void setIsPlaying(bool playing);
    double getPlayPosition() const { return playPosition; }
    void setPlayPosition(double seconds) { playPosition = seconds; }
    double getLengthInSeconds() const { return lengthInSeconds; }
    void setLengthInSeconds(double seconds) { lengthInSeconds = seconds; }
    // Position in seconds picked by the last click.
    double getNewPlayPosition() const { return newPlayPosition; }
    bool isCursorVisible() const { return currentPositionMarker.isVisible(); }
    // True once the background loader has read the whole waveform.
    bool isWaveformFullyLoaded() const { return audioThumbnail.isFullyLoaded(); }

    // False where the zone is too narrow for its boundary line to be drawn.
    bool isLineVisible(int i) const;
    // Bounds of cue point i's drawn parts, for layout checks; empty outside the list.
    juce::Rectangle<float> getLineRectangle(int i) const;
    juce::Rectangle<float> getZoneRectangle(int i) const;
    juce::Rectangle<int> getLabelBounds(int i) const;
    // The text label i shows; empty while no form of its name fits.
    juce::String getLabelText(int i) const;
    // The font of the zone labels and bar names.
    static juce::Font labelFont();

    // Seeks; outside the selection it also clears it.
    void mouseDown(const juce::MouseEvent& event) override;
    // Past a few pixels the drag becomes the selection.
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    // Beats, bar numbers and the selection go above the zones' colours.
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    void layOutCuePoint(int i, float x0, float x1);
    // Bounds for label i and the longest form of its name that fits them.
    void fitLabel(int i, juce::Rectangle<int> bounds);
    void paintBarNames(juce::Graphics& g);
    void paintBeatMarks(juce::Graphics& g);
    void paintCursorHead(juce::Graphics& g);
    double secondsAtX(float x) const;
    float xAtSeconds(double seconds) const;
    bool isValidIndex(int i) const { return i >= 0 && i < (int) cuepoints.size(); }

    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail audioThumbnail;
    std::vector<Cuepoint> cuepoints;
    std::vector<std::unique_ptr<CuepointDrawn>> cuepointsDrawn;
    juce::DrawableRectangle currentPositionMarker;
    float cursorX = 0.0f;
    std::vector<BarName> barNames;
    juce::StringArray drawnBarNames;
    float zoomFactor = 1.0f;
    bool viewShouldFollowCursor = true;
    bool isPlaying = false;
    double playPosition = 0.0;
    double lengthInSeconds = 0.0;
    double newPlayPosition = 0.0;
    std::vector<BeatMark> beatMarks;
    double meanBeatSeconds = 0.0; // spacing of the marks, and of the bar lines among them
    double meanBarSeconds = 0.0;
    juce::Range<double> selection;
    float dragStartX = 0.0f;
    bool dragging = false;
    bool selectionClearedOnDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawnZone)
};
