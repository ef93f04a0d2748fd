#pragma once
#include "app/ChordChartView.h"
#include "app/ChordNowDisplay.h"
#include "app/ChordTimeline.h"
#include "app/DemoLook.h"
#include "app/Playback.h"
#include "app/SongAnalysis.h"
#include "core/ChordAnalysis.h"
#include "core/ChordChart.h"
#include "chord_engine/LumoIf.h"
#include "display/TEZAudioThumbnail.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The window's content: Load, Play/Pause, Stop, Export, View and the dictionary selector,
// the waveform display with beats and bars, the chord chart by bars, the tempo line, the
// time and bar readout, the chord playing now and the next one, speed and transposition,
// labels and logos, and playback of the current file on the default output device (silent
// when there is none). A drag over the waveform loops a passage; Esc or a click outside it
// clears the loop; Space pauses and resumes; the arrow keys jump between chords. A file
// comes in through Load or a drop and goes through process(). The sound is Playback's,
// the analysis and the export SongAnalysis's; this class shows them and takes the user's
// input. Message thread only.
class MainComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ChangeListener,
                      public juce::FileDragAndDropTarget,
                      public juce::Timer,
                      public juce::ComboBox::Listener
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    // True when the first dragged file has an accepted extension.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    // Only the first dropped file counts.
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    // Space toggles play/pause while Play is enabled (false: the key travels on). Left/right
    // jump to the previous/next chord change, Esc clears the loop and Ctrl+E exports (true
    // when used).
    bool keyPressed(const juce::KeyPress& key) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    // Every 20 ms: play state and position to the display.
    void timerCallback() override;

    // Pauses where it is, or plays on from there (from the start after the end).
    void switchPlayStop();
    // Stops and returns to the loop's start, or to the song's start without a loop.
    void stopPlayback();

    enum class View
    {
        waveform,
        chart,
        both // the chart below the waveform where the window is tall enough, else the waveform
    };
    void setView(View view);
    View getView() const { return view; }
    bool isChartVisible() const { return chartView->isVisible(); }
    void setNameStyle(ChordChart::Style style);
    ChordChart::Style getNameStyle() const { return nameStyle; }
    // "1:23.4 / 4:02.0 · bar 12, beat 3" for a position in song seconds.
    juce::String positionText(double seconds) const;
    // A chord label as the window writes it now: style, transposition and the spelling of
    // the song (of its key at `seconds`, when given).
    juce::String chordName(
        const std::string& label,
        mireo::MusicTheory::ChordSymbol::Length length = mireo::MusicTheory::ChordSymbol::Length::full,
        double seconds = -1.0) const;
    // Opens the first argument (relative to the working folder) as a dropped file would be.
    // False when there is none.
    bool openFromCommandLine(const juce::StringArray& arguments);
    // The loop in song seconds; an empty range clears it.
    void setLoop(juce::Range<double> seconds);
    juce::Range<double> getLoop() const;
    // Playback speed 0.5..1 and transposition -6..+6 semitones; labels and colours follow.
    void setSpeed(double speed);
    void setTranspose(int semitones);
    int getTranspose() const { return transposeSemitones; }
    // Writes the chords (and beats) of the current result by the target's extension: .lab,
    // .json, .mid, .cho (ChordPro) or .musicxml; any other name gets all five. With Key not
    // 0 the transposed files are written as well, named "NAME (Key +2).EXT". An alert says
    // why when it fails.
    bool exportTo(const juce::File& target);
    // Opens `fileName` (a full path) for playback and shows it; an empty name asks only
    // for re-decoding the current result with the selected dictionary.
    void process(juce::String fileName);
    // Shows `message` in an error alert and returns the controls to "nothing loaded".
    void displayAlertAndReset(juce::String message);
    // Chord colour for x = root pitch class / 12 (-1/12 for no chord): blue through green
    // to red, alpha 0.4.
    juce::Colour getRGB(float position);
    juce::String getAppNameVersion() const { return appNameVersion; }
    static juce::Image getExternalImageFromMemory(const char* data, int size);

    Playback& getPlayback() { return *playback; }
    PlaybackTransport& getTransportSource() { return playback->getTransport(); }
    // What the device plays: the transport through speed and transposition.
    juce::AudioSource& getPlaybackSource() { return playback->getOutput(); }
    ChordNowDisplay& getChordNowDisplay() { return *chordNowDisplay; }
    juce::Label& getInfoLine() { return *infoLine; }
    juce::Slider& getSpeedSlider() { return *speedSlider; }
    juce::Slider& getTransposeSlider() { return *transposeSlider; }
    const ChordTimeline& getChordTimeline() const { return timeline; }
    juce::AudioDeviceManager& getDeviceManager() { return playback->getDeviceManager(); }
    TEZAudioThumbnail& getThumbnail() { return *thumbnail; }
    juce::TextButton& getPlayButton() { return *playButton; }
    juce::TextButton& getStopButton() { return *stopButton; }
    juce::TextButton& getViewButton() { return *viewButton; }
    juce::Label& getPositionLabel() { return *positionLabel; }
    ChordChartView& getChartView() { return *chartView; }
    const ChordChart& getChordChart() const { return chart; }
    juce::TextButton& getLoadButton() { return *loadButton; }
    juce::TextButton& getExportButton() { return *exportButton; }
    juce::ComboBox& getDictionaryBox() { return *dictionaryBox; }
    juce::HyperlinkButton& getMakerLink() { return *makerLink; }
    int getDictionaryType() const { return dictionaryType; }
    bool getHasResult() const { return hasResult; }
    // Where paint() draws the maker logo for the current size.
    juce::Rectangle<int> getMakerLogoBounds() const;

private:
    // Stops, rewinds and forgets the last result before a new file comes in.
    void prepareForNewFile();
    // The window's title and the waveform for `file`, which playback has opened.
    void showFileForPlayback(const juce::File& file);
    // Stops playback and lets go of the current file, so nothing plays under an empty display.
    void detachPlayback();
    // Shows the engine messages the last analysis or re-decoding added, if any.
    void showNewAnalysisMessages();
    // Beats, info line and chord timeline from the chain's last result.
    void showAnalysis();
    // The zones again from the timeline, with the transposition's names and colours.
    void showChordZones();
    void updateChordNow();
    void jumpTo(double seconds);
    // The save dialog behind the Export button and Ctrl+E.
    void chooseExportFile();
    void setResultControlsEnabled(bool enabled);
    void showViewMenu();
    // Waveform and chart in the frame, by the view and the frame's height.
    void layOutViews();
    void updatePositionDisplays();

    DemoLook lookAndFeel;
    // The last file's analysis; a new file replaces it.
    SongAnalysis analysis;
    // The file, loop, speed and Key to the output device.
    std::unique_ptr<Playback> playback;
    // For the waveform.
    std::unique_ptr<juce::AudioFormatManager> formatManager;
    std::unique_ptr<juce::File> currentFile;
    // Deleted first in the destructor: it refers to formatManager.
    std::unique_ptr<TEZAudioThumbnail> thumbnail;
    std::unique_ptr<juce::TextButton> playButton;
    std::unique_ptr<juce::TextButton> stopButton;
    std::unique_ptr<juce::TextButton> viewButton;
    std::unique_ptr<juce::Label> positionLabel;
    std::unique_ptr<ChordChartView> chartView;
    std::unique_ptr<juce::TextButton> loadButton;
    std::unique_ptr<juce::TextButton> exportButton;
    std::unique_ptr<juce::Label> aboutLabel;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::ComboBox> dictionaryBox;
    std::unique_ptr<juce::Label> infoLine;
    std::unique_ptr<ChordNowDisplay> chordNowDisplay;
    std::unique_ptr<juce::Slider> speedSlider;
    std::unique_ptr<juce::Slider> transposeSlider;
    ChordTimeline timeline;
    // The bars of the current result; names follow its transposition and spelling.
    ChordChart chart;
    ChordChart::Style nameStyle = ChordChart::Style::musician;
    View view = View::both;
    // The keyboard focus is taken once the window shows, and again after each analysis.
    bool focusPending = true;
    int transposeSemitones = 0;
    juce::Image makerLogo;
    juce::Image productLogo;
    // Invisible link over the maker logo.
    std::unique_ptr<juce::HyperlinkButton> makerLink;
    juce::String appNameVersion;
    LumoIf::ChordDictionaryType dictionaryType = LumoIf::kExtended;
    bool hasResult = false;
    float logoAspectRatio = 178.0f / 60.0f;
    // Drawn width of the maker logo: 32 pixels high at its aspect ratio, truncated.
    int logoWidth = 94;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
