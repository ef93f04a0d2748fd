/*
 * Owns the playback, the song analysis and the views. A load by button, drop or command line calls
 * process, which analyses the file and opens it for playback. process then fills the chord
 * timeline, chart, cue zones and info line from the result. A 20 ms timer drives the play
 * position, the current-chord display and the position label, while this component keeps the
 * keyboard focus. hasResult decides whether process analyses a new file or re-decodes the kept
 * one, and it gates export and the position display. Transposition and the name style rename every
 * chord through chordName without new analysis.
 */
#include "app/MainComponent.h"

#include <AppLogos.h>
#include "app/CtezFileExtensionCheck.h"
#include "app/SongGrid.h"
#include "core/AnalysisCore.h"
#include "core/io/formats/ProgramAudioFormats.h"

namespace
{
constexpr int spaceKeyCode = 32;

constexpr int majorVersion = 1;
constexpr int minorVersion = 0;
const char* const noAudioMessage = "Sorry, no audio data found in file.";

juce::Font makeSansSerifFont(float height)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
}
}

// Playback exists before anything subscribes to its transport below.
MainComponent::MainComponent() : playback(std::make_unique<Playback>())
{
    makerLogo = getExternalImageFromMemory(AppLogos::makerlogo_png, AppLogos::makerlogo_pngSize);
    productLogo = getExternalImageFromMemory(AppLogos::productlogo_png, AppLogos::productlogo_pngSize);

    // Transport changes keep the Play/Pause text in step, also when the song ends on its own.
    playback->getTransport().addChangeListener(this);
    appNameVersion = "LUMO " + juce::String(majorVersion) + "." + juce::String(minorVersion);

    formatManager = std::make_unique<juce::AudioFormatManager>();
    // The thumbnail reads files through these formats, so they are registered before it is made.
    ProgramAudioFormats::registerAll(*formatManager, false);

    // The default look-and-feel is a member of this component, which is why the destructor takes
    // it back.
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    loadButton = std::make_unique<juce::TextButton>("loadButton");
    addAndMakeVisible(*loadButton);
    loadButton->setButtonText("Load");
    loadButton->addListener(this);

    playButton = std::make_unique<juce::TextButton>("newButton");
    addAndMakeVisible(*playButton);
    playButton->setButtonText("Play");
    playButton->addListener(this);
    // Play, Stop, the dictionary box and Export stay disabled until a file is analysed;
    // setResultControlsEnabled switches all four together.
    playButton->setEnabled(false);

    stopButton = std::make_unique<juce::TextButton>("stopButton");
    addAndMakeVisible(*stopButton);
    stopButton->setButtonText("Stop");
    stopButton->setTooltip("Back to the loop's start, or to the song's start");
    stopButton->addListener(this);
    stopButton->setEnabled(false);

    viewButton = std::make_unique<juce::TextButton>("viewButton");
    addAndMakeVisible(*viewButton);
    viewButton->setButtonText("View");
    viewButton->setTooltip("Waveform, chord chart or both; how chord names are written");
    viewButton->addListener(this);

    exportButton = std::make_unique<juce::TextButton>("exportButton");
    addAndMakeVisible(*exportButton);
    exportButton->setButtonText("Export");
    exportButton->setTooltip("Save the chords as .lab, JSON or MIDI (Ctrl+E)");
    exportButton->addListener(this);
    exportButton->setEnabled(false);

    versionLabel = std::make_unique<juce::Label>(juce::String(), appNameVersion);
    versionLabel->setFont(makeSansSerifFont(24.0f));
    addAndMakeVisible(*versionLabel);

    titleLabel = std::make_unique<juce::Label>(juce::String(), "SDK Demo");
    titleLabel->setFont(makeSansSerifFont(24.0f));
    titleLabel->setJustificationType(juce::Justification::horizontallyCentred);
    addAndMakeVisible(*titleLabel);

    aboutLabel = std::make_unique<juce::Label>(juce::String(),
                                               "Shows the chords of an audio file as coloured zones on its waveform.");
    aboutLabel->setFont(makeSansSerifFont(12.0f));
    addAndMakeVisible(*aboutLabel);

    thumbnail = std::make_unique<TEZAudioThumbnail>(*formatManager);
    addAndMakeVisible(*thumbnail);
    thumbnail->addChangeListener(this);

    chartView = std::make_unique<ChordChartView>();
    addChildComponent(*chartView);
    // A click on a bar seeks there and, if paused with something loaded, starts playing.
    chartView->onBarClicked = [this](double seconds) {
        jumpTo(seconds);
        if (! playback->isPlaying() && playButton->isEnabled())
            switchPlayStop();
    };

    positionLabel = std::make_unique<juce::Label>(juce::String(), juce::String());
    positionLabel->setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::bold));
    positionLabel->setColour(juce::Label::textColourId, juce::Colour(0xff202020));
    positionLabel->setBorderSize({ 0, 0, 0, 0 });
    addAndMakeVisible(*positionLabel);

    // Opens nothing: the program links to no outside address.
    makerLink = std::make_unique<juce::HyperlinkButton>(juce::String(), juce::URL());
    addAndMakeVisible(*makerLink);

    dictionaryBox = std::make_unique<juce::ComboBox>(juce::String());
    dictionaryBox->addItem("detect chords: extended", 1);
    dictionaryBox->addItem("detect chords: major and minor", 2);
    dictionaryBox->addItem("detect chords: extended with inversions", 3);
    // The asynchronous notification reaches comboBoxChanged after construction; process then does
    // nothing, since there is no result and no file name.
    dictionaryBox->setSelectedId(1, juce::sendNotificationAsync);
    dictionaryBox->setEnabled(false);
    dictionaryBox->addListener(this);
    addAndMakeVisible(*dictionaryBox);

    infoLine = std::make_unique<juce::Label>(juce::String(), juce::String());
    infoLine->setFont(makeSansSerifFont(13.0f));
    infoLine->setColour(juce::Label::textColourId, juce::Colour(0xff303030));
    infoLine->setBorderSize({ 0, 0, 0, 0 });
    addAndMakeVisible(*infoLine);

    chordNowDisplay = std::make_unique<ChordNowDisplay>();
    addAndMakeVisible(*chordNowDisplay);

    speedSlider = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    // The slider works in percent, in 5 % steps, between the playback source's speed limits.
    speedSlider->setRange(TimePitchAudioSource::minSpeed * 100.0, TimePitchAudioSource::maxSpeed * 100.0, 5.0);
    speedSlider->setValue(100.0, juce::dontSendNotification);
    speedSlider->textFromValueFunction = [](double value) {
        return "Speed " + juce::String(juce::roundToInt(value)) + " %";
    };
    speedSlider->valueFromTextFunction = [](const juce::String& text) {
        // Typing "85 %" keeps "85" and reads 85.
        return text.retainCharacters("0123456789.").getDoubleValue();
    };
    speedSlider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, 82, 18);
    speedSlider->updateText();
    speedSlider->setTooltip("Playback speed; the pitch stays");
    // setSpeed writes back the speed playback applied, so a clamped value shows on the slider.
    speedSlider->onValueChange = [this] { setSpeed(speedSlider->getValue() / 100.0); };
    speedSlider->setWantsKeyboardFocus(false);
    addAndMakeVisible(*speedSlider);

    transposeSlider = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    transposeSlider->setRange(-TimePitchAudioSource::maxSemitones, TimePitchAudioSource::maxSemitones, 1.0);
    transposeSlider->setValue(0.0, juce::dontSendNotification);
    transposeSlider->textFromValueFunction = [](double value) {
        const auto semitones = juce::roundToInt(value);
        // Positive keys get a plus sign: 2 reads "Key +2", -3 "Key -3", 0 "Key 0".
        return "Key " + juce::String(semitones > 0 ? "+" : "") + juce::String(semitones);
    };
    transposeSlider->valueFromTextFunction = [](const juce::String& text) {
        // "Key +2" keeps "+2" and reads 2.
        return text.retainCharacters("+-0123456789").getDoubleValue();
    };
    transposeSlider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, 60, 18);
    transposeSlider->updateText();
    transposeSlider->setTooltip("Transpose in semitones; the chord names follow");
    transposeSlider->onValueChange = [this] { setTranspose(juce::roundToInt(transposeSlider->getValue())); };
    transposeSlider->setWantsKeyboardFocus(false);
    addAndMakeVisible(*transposeSlider);

    // A selection dragged on the waveform becomes the loop of both playback and chart.
    thumbnail->getZone().onSelectionChanged = [this] { setLoop(thumbnail->getZone().getSelection()); };

    // The keys are this component's: buttons, boxes and the views never keep the focus, so
    // Space and the arrows work whatever was clicked last.
    for (auto* child : getChildren())
        child->setWantsKeyboardFocus(false);
    thumbnail->getZone().setWantsKeyboardFocus(false);
    setWantsKeyboardFocus(true);
    // 20 ms gives 50 updates of the play position and chord display per second.
    startTimer(20);
}

MainComponent::~MainComponent()
{
    // The timer stops first so no tick reaches the thumbnail or playback while they go; each
    // listener is removed before its broadcaster is destroyed.
    stopTimer();
    thumbnail->removeChangeListener(this);
    thumbnail.reset();

    playback->getTransport().removeChangeListener(this);
    playback.reset();

    // Nothing may keep drawing with the look-and-feel once it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

juce::Image MainComponent::getExternalImageFromMemory(const char* data, int size)
{
    // The stream reads the bytes in place without copying; bytes that are not a PNG give an
    // invalid image.
    juce::MemoryInputStream stream(data, (size_t) size, false);
    return juce::PNGImageFormat().decodeImage(stream);
}

juce::Rectangle<int> MainComponent::getMakerLogoBounds() const
{
    // The logo is 32 pixels high, 20 from the right edge and 16 above the bottom.
    return { getWidth() - logoWidth - 20, getHeight() - 48, logoWidth, 32 };
}

void MainComponent::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xffffffff), 0.0f, h, juce::Colour(0xffeaeaea), w, 0.0f, false));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 2.0f);

    const auto logoBounds = getMakerLogoBounds();
    // The logo's 178 x 60 source area is scaled into those bounds.
    g.drawImage(makerLogo, logoBounds.getX(), logoBounds.getY(), logoBounds.getWidth(), logoBounds.getHeight(), 0, 0,
                178, 60);
    // The link sits 4 pixels above the image it covers.
    makerLink->setBounds(logoBounds.translated(0, -4));

    g.drawImage(productLogo, 20, 20, 48, 48, 0, 0, 96, 96);

    // The frame behind the waveform display.
    g.setColour(juce::Colour(0xffbcbcbc));
    // The frame spans from 20 to 65 pixels inside the edges; layOutViews puts the views 3 pixels
    // inside it.
    g.fillRoundedRectangle(20.0f, 88.0f, w - 40.0f, h - 153.0f, 4.0f);
}

void MainComponent::resized()
{
    // The destructor's look-and-feel reset can make the window lay its content out again
    // after the display is gone.
    if (thumbnail == nullptr)
        return;
    const auto w = getWidth();
    const auto h = getHeight();
    // The bottom row: the transport first, then Export, View and the selector up to the logo.
    loadButton->setBounds(20, h - 45, 60, 25);
    playButton->setBounds(84, h - 45, 64, 25);
    stopButton->setBounds(152, h - 45, 52, 25);
    exportButton->setBounds(208, h - 45, 56, 25);
    viewButton->setBounds(268, h - 45, 52, 25);
    // The box runs from 324 up to 6 pixels before the logo, held between 100 and 240 wide.
    dictionaryBox->setBounds(324, h - 45, juce::jlimit(100, 240, w - logoWidth - 26 - 324), 25);
    versionLabel->setBounds(78, 16, 240, 24);
    // The title spans the full width so the centring uses the whole window.
    titleLabel->setBounds(0, 16, w, 24);
    aboutLabel->setBounds(78, 56, 440, 12);
    layOutViews();

    // The additions fill the header's free corners: the chord display at the top right,
    // the tempo line and the playback controls in the strip above the waveform. Wider
    // windows give the chord display and the controls more room.
    const auto chordWidth = juce::jlimit(170, 420, w / 4);
    // At w = 1000 the display is 250 wide and starts at x = 730.
    chordNowDisplay->setBounds(w - 20 - chordWidth, 4, chordWidth, 50);
    // Between the name and the about line, left of the chord display.
    positionLabel->setBounds(78, 40, juce::jmax(0, chordNowDisplay->getX() - 84), 16);
    // The two sliders share half the width beyond 340: w = 700 gives 180 each, transpose at
    // 500–680 and speed at 314–494.
    const auto controlWidth = juce::jlimit(120, 240, (w - 340) / 2);
    transposeSlider->setBounds(w - 20 - controlWidth, 68, controlWidth, 18);
    speedSlider->setBounds(w - 20 - 2 * controlWidth - 6, 68, controlWidth, 18);
    // The info line ends 6 pixels before the speed slider.
    infoLine->setBounds(78, 70, juce::jmax(0, speedSlider->getX() - 84), 16);
}

void MainComponent::layOutViews()
{
    const juce::Rectangle<int> frame(23, 91, getWidth() - 46, getHeight() - 159);
    // Below this the two would each be too small to read: "both" shows the waveform.
    constexpr int minSplitHeight = 260;
    const bool hasChart = ! chart.getBars().empty();
    // "both" without a chart, or with a frame under 260 high, hides the chart and shows only the
    // waveform.
    const bool split = view == View::both && hasChart && frame.getHeight() >= minSplitHeight;
    const bool chartOnly = view == View::chart;
    thumbnail->setVisible(! chartOnly);
    chartView->setVisible(chartOnly || split);
    if (split)
    {
        auto rest = frame;
        // Enough waveform to see the song's shape and its bar names; the chart gets the rest.
        const auto waveformHeight = juce::jlimit(140, 320, frame.getHeight() * 2 / 5);
        thumbnail->setBounds(rest.removeFromTop(waveformHeight));
        rest.removeFromTop(3);
        chartView->setBounds(rest);
    }
    else
    {
        // Unsplit, both views get the whole frame and only the visible one is seen.
        thumbnail->setBounds(frame);
        chartView->setBounds(frame);
    }
}

void MainComponent::setView(View newView)
{
    view = newView;
    layOutViews();
    repaint();
}

void MainComponent::setNameStyle(ChordChart::Style style)
{
    // The same style changes nothing; a new one renames the zones only when there is a result.
    if (style == nameStyle)
        return;
    nameStyle = style;
    chartView->setStyle(style);
    if (hasResult)
        showChordZones();
    updateChordNow();
}

void MainComponent::showViewMenu()
{
    // The menu ticks the current view and style; the choice arrives later, and the SafePointer
    // drops it if this component is gone by then.
    juce::PopupMenu menu;
    menu.addSectionHeader("Show");
    menu.addItem(1, "Waveform", true, view == View::waveform);
    menu.addItem(2, "Chord chart", true, view == View::chart);
    menu.addItem(3, "Waveform and chart (where there is room)", true, view == View::both);
    menu.addSectionHeader("Chord names");
    menu.addItem(4, "As musicians write them: Am7, F#m7b5, C/E", true, nameStyle == ChordChart::Style::musician);
    menu.addItem(5, "Harte labels: A:min7, F#:hdim7, C:maj/3", true, nameStyle == ChordChart::Style::harte);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(viewButton.get()),
                       [safe = juce::Component::SafePointer<MainComponent>(this)](int result) {
                           if (safe == nullptr)
                               return;
                           switch (result)
                           {
                               case 1: safe->setView(View::waveform); break;
                               case 2: safe->setView(View::chart); break;
                               case 3: safe->setView(View::both); break;
                               case 4: safe->setNameStyle(ChordChart::Style::musician); break;
                               case 5: safe->setNameStyle(ChordChart::Style::harte); break;
                               // A dismissed menu gives 0 and changes nothing.
                               default: break;
                           }
                       });
}

void MainComponent::switchPlayStop()
{
    if (playback->isPlaying())
    {
        // A pause: the position stays.
        playback->pause();
        playButton->setButtonText("Play");
        return;
    }
    playback->play();
    playButton->setButtonText("Pause");
}

void MainComponent::stopPlayback()
{
    playback->stop();
    playButton->setButtonText("Play");
    updatePositionDisplays();
}

juce::String MainComponent::positionText(double seconds) const
{
    // Minutes, then seconds to one decimal padded to four characters: 65.04 s reads "1:05.0";
    // negative times read as 0.
    const auto clock = [](double s) {
        s = juce::jmax(0.0, s);
        const auto minutes = (int) (s / 60.0);
        const auto rest = s - 60.0 * minutes;
        return juce::String(minutes) + ":" + juce::String(rest, 1).paddedLeft('0', 4);
    };
    auto text = clock(seconds) + " / " + clock(analysis.getLengthInSeconds());
    const auto barIndex = chart.barAt(seconds);
    if (barIndex >= 0)
    {
        const auto& bar = chart.getBars()[(size_t) barIndex];
        // The bar's length is spread evenly over its beats, at least one: a bar from 10 to 12 s
        // with 4 beats has 0.5 s beats, so 11.2 s is beat 3.
        const auto beatSeconds = (bar.endSeconds - bar.startSeconds) / juce::jmax(1, bar.beats);
        // A position before the bar's start counts as beat 1, and the limit keeps the last instant
        // on the bar's last beat.
        const auto beat = seconds < bar.startSeconds
                              ? 1
                              : juce::jlimit(1, bar.beats, (int) ((seconds - bar.startSeconds) / beatSeconds) + 1);
        text << juce::String::fromUTF8(" \xc2\xb7 bar ") << bar.number << ", beat " << beat;
    }
    return text;
}

void MainComponent::updatePositionDisplays()
{
    if (! hasResult)
    {
        positionLabel->setText({}, juce::dontSendNotification);
        chartView->setPlayPosition(-1.0);
        return;
    }
    const auto position = playback->getPosition();
    positionLabel->setText(positionText(position), juce::dontSendNotification);
    chartView->setPlayPosition(position);
}

juce::String MainComponent::chordName(const std::string& label, mireo::MusicTheory::ChordSymbol::Length length,
                                      double seconds) const
{
    // The engine's label is moved by the current transposition and named in the chosen style. It
    // uses the accidentals the chart uses at that time, or the chart's overall ones for a negative
    // time.
    const auto symbol = mireo::MusicTheory::ChordSymbol::parse(label).transposed(transposeSemitones);
    const auto accidentals = seconds >= 0.0 ? chart.accidentalsAt(seconds) : chart.getAccidentals();
    return juce::String(symbol.name(nameStyle, accidentals, length));
}

bool MainComponent::keyPressed(const juce::KeyPress& key)
{
    // The command modifier with E exports, only once Export is enabled.
    if (key == juce::KeyPress('e', juce::ModifierKeys::commandModifier, 0) && exportButton->isEnabled())
    {
        chooseExportFile();
        return true;
    }
    // Escape clears a set loop; without one the key is left unhandled.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! getLoop().isEmpty())
    {
        setLoop({});
        return true;
    }
    if ((key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey)
        && playButton->isEnabled() && ! timeline.isEmpty())
    {
        const auto position = playback->getPosition();
        // Left steps to the previous change and right to the next; the key counts as handled even
        // when nextChange finds none and returns -1.
        const auto target = key.getKeyCode() == juce::KeyPress::leftKey ? timeline.previousChange(position)
                                                                        : timeline.nextChange(position);
        if (target >= 0.0)
            jumpTo(target);
        return true;
    }
    // While Play is disabled (nothing loaded, or after a cancel or an error) the
    // transport may still hold an old file: the space bar must not start it.
    if (key.getKeyCode() == spaceKeyCode && playButton->isEnabled())
        switchPlayStop();
    return false;
}

void MainComponent::prepareForNewFile()
{
    // Pausing and rewinding before process; clearing hasResult makes process analyse the new file
    // instead of re-decoding the old one.
    playback->pause();
    playback->setPosition(0.0);
    hasResult = false;
}

void MainComponent::buttonClicked(juce::Button* button)
{
    if (button == loadButton.get())
    {
        // Load pauses and rewinds even if the dialog is cancelled, but hasResult clears only once
        // a file is chosen, so a cancel keeps the current analysis.
        playback->pause();
        playback->setPosition(0.0);

        juce::StringArray patterns;
        for (const auto& extension : CtezFileExtensionCheck::GetWildcardList())
            patterns.add("*" + extension);
        // The patterns read "*.wav;*.aiff;*.aif;*.mp3", built from the same list the drop check
        // uses.
        juce::FileChooser chooser("Please select an audio file...",
                                  juce::File::getSpecialLocation(juce::File::userHomeDirectory),
                                  patterns.joinIntoString(";"), true, false);
        if (chooser.browseForFileToOpen())
        {
            hasResult = false;
            process(chooser.getResult().getFullPathName());
        }
    }
    else if (button == playButton.get())
    {
        switchPlayStop();
    }
    else if (button == stopButton.get())
    {
        stopPlayback();
    }
    else if (button == viewButton.get())
    {
        showViewMenu();
    }
    else if (button == exportButton.get())
    {
        chooseExportFile();
    }
}

bool MainComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Only the first dragged file is checked, and only it is opened on drop.
    return ! files.isEmpty() && CtezFileExtensionCheck::IsFileValid(juce::File(files[0]));
}

void MainComponent::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
        return;
    prepareForNewFile();
    process(files[0]);
}

void MainComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &playback->getTransport())
    {
        // The text follows the transport, and a finished song always shows Play.
        playButton->setButtonText(playback->isPlaying() ? "Pause" : "Play");
        if (playback->hasFinished())
            playButton->setButtonText("Play");
    }
    if (source == thumbnail.get())
    {
        // A change from the thumbnail is a click on the waveform: playback seeks there and starts
        // if paused.
        playback->setPosition(thumbnail->getNewPlayPosition());
        if (! playback->isPlaying())
        {
            playback->play();
            playButton->setButtonText("Pause");
        }
    }
}

void MainComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != dictionaryBox.get())
        return;
    const auto selectedId = dictionaryBox->getSelectedId();
    // Ids 1 to 3 pick the dictionary and any other keeps the last one; process({}) then re-decodes
    // the kept analysis, or does nothing without a result.
    if (selectedId == 1)
        dictionaryType = LumoIf::kExtended;
    else if (selectedId == 2)
        dictionaryType = LumoIf::kMajorMinor;
    else if (selectedId == 3)
        dictionaryType = LumoIf::kExtendedWithInversions;
    process({});
}

void MainComponent::timerCallback()
{
    thumbnail->setIsPlaying(playback->isPlaying());
    thumbnail->setPlayPosition(playback->getPosition());
    updateChordNow();
    updatePositionDisplays();
    // Once the window shows (and after the progress window of an analysis) the keys are ours.
    if (focusPending && isShowing() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
    {
        grabKeyboardFocus();
        focusPending = ! hasKeyboardFocus(true);
    }
}

void MainComponent::updateChordNow()
{
    // The display shows chords only while playing and with changes; a pause clears it.
    if (! playback->isPlaying() || timeline.isEmpty())
    {
        chordNowDisplay->clear();
        return;
    }
    const auto position = playback->getPosition();
    const auto& changes = timeline.getChanges();
    const auto index = timeline.indexAt(position);
    const auto name = [&](int i) {
        return chordName(changes[(size_t) i].label, mireo::MusicTheory::ChordSymbol::Length::full,
                         changes[(size_t) i].seconds);
    };
    // Before the first change the index is -1: the current name is empty and the next is change 0,
    // so a first change at 2.0 s seen from 0.5 s shows it in 1.5 s.
    const auto current = index >= 0 ? name(index) : juce::String();
    const auto nextIndex = index + 1;
    if (nextIndex < (int) changes.size())
        chordNowDisplay->show(current, name(nextIndex), changes[(size_t) nextIndex].seconds - position);
    else
        chordNowDisplay->show(current, {}, -1.0);
}

void MainComponent::jumpTo(double seconds)
{
    playback->setPosition(seconds);
    // The thumbnail takes the position playback reports, which need not be exactly the one asked
    // for.
    thumbnail->setPlayPosition(playback->getPosition());
    updateChordNow();
    updatePositionDisplays();
}

bool MainComponent::openFromCommandLine(const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
    {
        // Options (and the toolkit's own) are not files.
        if (argument.isEmpty() || argument.startsWith("-"))
            continue;
        // A relative path resolves against the working directory; only the first argument that is
        // not an option is opened.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(argument.unquoted());
        prepareForNewFile();
        process(file.getFullPathName());
        return true;
    }
    return false;
}

void MainComponent::setLoop(juce::Range<double> seconds)
{
    auto& zone = thumbnail->getZone();
    if (zone.getSelection() != seconds)
        zone.setSelection(seconds);
    // Chart and playback both take the selection read back from the zone, so all three agree.
    const auto selected = zone.getSelection();
    chartView->setLoop(selected);
    playback->setLoop(selected);
}

juce::Range<double> MainComponent::getLoop() const
{
    return playback->getLoop();
}

void MainComponent::setSpeed(double speed)
{
    playback->setSpeed(speed);
    const auto percent = playback->getSpeed() * 100.0;
    // The slider is corrected only when playback applied another value, and without a
    // notification, so onValueChange does not run again.
    if (std::abs(speedSlider->getValue() - percent) > 1.0e-9)
        speedSlider->setValue(percent, juce::dontSendNotification);
}

void MainComponent::setTranspose(int semitones)
{
    playback->setSemitones(semitones);
    const auto applied = playback->getSemitones();
    // As with speed, the slider shows the semitones playback applied; an unchanged value then
    // stops here without renaming anything.
    if (juce::roundToInt(transposeSlider->getValue()) != applied)
        transposeSlider->setValue(applied, juce::dontSendNotification);
    if (applied == transposeSemitones)
        return;
    transposeSemitones = applied;
    // The chart and its view take the new key; zones are renamed only when there is a result.
    chart.setTransposition(applied);
    chartView->setChart(chart);
    if (hasResult)
        showChordZones();
    updateChordNow();
}

void MainComponent::chooseExportFile()
{
    // Export needs a result and the file it came from.
    if (! hasResult || currentFile == nullptr)
        return;
    // The dialog starts at the song's name with .cho and asks before overwriting an existing file.
    juce::FileChooser chooser("Save the chords as .lab, .json, .mid, .cho or .musicxml (another name saves all "
                              "five; with Key not 0 the transposed files as well)",
                              currentFile->withFileExtension("cho"), "*.lab;*.json;*.mid;*.cho;*.musicxml", true,
                              false);
    if (chooser.browseForFileToSave(true))
        exportTo(chooser.getResult());
}

bool MainComponent::exportTo(const juce::File& target)
{
    // The preset text is what the alert shows when there is no result.
    juce::String error = "There is no analysis to export yet.";
    if (hasResult
        && analysis.exportTo(target, currentFile != nullptr ? currentFile->getFullPathName() : juce::String(),
                             transposeSemitones, error))
        return true;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Export", error);
    return false;
}

void MainComponent::setResultControlsEnabled(bool enabled)
{
    playButton->setEnabled(enabled);
    stopButton->setEnabled(enabled);
    dictionaryBox->setEnabled(enabled);
    exportButton->setEnabled(enabled);
}

void MainComponent::showAnalysis()
{
    // The timeline is refilled from the analysis even without a result, which then leaves beat
    // marks, info line and chart empty.
    timeline.setChanges(analysis.chordChanges());
    if (analysis.hasResult())
    {
        const auto& result = analysis.result();
        thumbnail->getZone().setBeatMarks(SongGrid::beatMarks(result));
        infoLine->setText(SongGrid::infoLine(result), juce::dontSendNotification);
        chart = ChordChart::build(result);
    }
    else
    {
        thumbnail->getZone().setBeatMarks({});
        infoLine->setText({}, juce::dontSendNotification);
        chart = ChordChart();
    }
    // A freshly built chart takes the current transposition so its names match the slider.
    chart.setTransposition(transposeSemitones);
    chartView->setChart(chart);
    layOutViews();
}

void MainComponent::showChordZones()
{
    using Length = mireo::MusicTheory::ChordSymbol::Length;
    // Each name from its full form down to the root, for zones and bars with little room.
    const auto forms = [this](const std::string& label, double seconds) {
        juce::StringArray names;
        // Duplicate forms are dropped, so a chord whose shorter names equal its full one has fewer
        // fallbacks.
        for (auto length : { Length::full, Length::noBass, Length::triad, Length::rootOnly })
            names.addIfNotAlreadyThere(chordName(label, length, seconds));
        return names;
    };
    thumbnail->removeCuePoints();
    for (const auto& change : timeline.getChanges())
    {
        // The no-chord's root is -1: it gets a colour of its own, and a zone like any chord.
        const auto root = ChordTimeline::transposeRoot(change.rootPitchClass, transposeSemitones);
        auto names = forms(change.label, change.seconds);
        // The full name labels the zone and the shorter ones remain as fallbacks.
        const auto full = names[0];
        names.remove(0);
        thumbnail->addCuePoint((float) change.seconds, getRGB((float) root / 12.0f), full, names);
    }
    std::vector<DrawnZone::BarName> barNames;
    for (const auto& bar : chart.getBars())
        if (! bar.chords.empty())
            barNames.push_back({ bar.startSeconds, forms(bar.chords.front().label, bar.chords.front().seconds) });
    thumbnail->getZone().setBarNames(std::move(barNames));
}

void MainComponent::process(juce::String fileName)
{
    // Re-decoding: only the chord engine's decoding runs again, on the kept analysis.
    if (hasResult)
    {
        // With a result, only the dictionary changed: the kept analysis is decoded again and every
        // chord view refilled.
        if (! analysis.redecode(dictionaryType))
        {
            // The zones stay as they are; the reason is shown.
            showNewAnalysisMessages();
            return;
        }
        showAnalysis();
        showChordZones();
        showNewAnalysisMessages();
        return;
    }

    if (fileName.isEmpty())
        return;

    // A new file always starts with the extended dictionary.
    dictionaryBox->setSelectedId(1, juce::sendNotificationAsync);
    // The type is set here too, so this analysis uses the extended dictionary.
    dictionaryType = LumoIf::kExtended;

    const auto outcome = analysis.analyse(fileName);
    // No audio, an unsupported rate and a cancel each close playback and empty the chord views
    // before anything is shown.
    if (outcome == SongAnalysis::Outcome::noAudio)
    {
        detachPlayback();
        displayAlertAndReset(noAudioMessage);
        return;
    }
    if (outcome == SongAnalysis::Outcome::unsupportedRate)
    {
        detachPlayback();
        displayAlertAndReset("Sorry, " + juce::String(AnalysisCore::unsupportedRateMessage(analysis.getSampleRate()))
                             + ".");
        return;
    }
    if (outcome == SongAnalysis::Outcome::cancelled)
    {
        // A cancel clears quietly: no alert, just disabled controls and an empty waveform.
        detachPlayback();
        setResultControlsEnabled(false);
        thumbnail->reset();
        return;
    }

    // Playback reads the file a second time; it may have gone since the analysis read it.
    const juce::File file(fileName);
    if (! playback->open(file))
    {
        detachPlayback();
        displayAlertAndReset(noAudioMessage);
        return;
    }
    // showFileForPlayback reads length and rate from the opened playback, so it follows open;
    // hasResult is set only once zones and chart are filled.
    showFileForPlayback(file);
    showAnalysis();
    showChordZones();
    hasResult = true;
    setResultControlsEnabled(true);
    // The timer takes the focus back once the analysis' modal windows have closed.
    focusPending = true;
    showNewAnalysisMessages();
}

void MainComponent::detachPlayback()
{
    // Closes playback and empties the chord views; the callers handle the controls and the
    // waveform.
    playback->close();
    timeline.setChanges({});
    infoLine->setText({}, juce::dontSendNotification);
    chordNowDisplay->clear();
    chart = ChordChart();
    chartView->setChart(chart);
    layOutViews();
}

void MainComponent::showNewAnalysisMessages()
{
    const auto messages = analysis.takeNewMessages();
    if (messages.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Analysis messages", messages);
}

void MainComponent::showFileForPlayback(const juce::File& file)
{
    // The file is kept for the window title and as the export dialog's starting name.
    currentFile = std::make_unique<juce::File>(file);
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(appNameVersion + " - " + currentFile->getFileName());

    thumbnail->init(*currentFile, playback->getLengthInSamples(), playback->getSampleRate(), 1.0f);
}

void MainComponent::displayAlertAndReset(juce::String message)
{
    // The title drops the file name and the chord views are emptied as in detachPlayback, with the
    // controls disabled and the waveform cleared as well.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(appNameVersion);
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", message);
    setResultControlsEnabled(false);
    thumbnail->reset();
    timeline.setChanges({});
    infoLine->setText({}, juce::dontSendNotification);
    chordNowDisplay->clear();
    chart = ChordChart();
    chartView->setChart(chart);
    layOutViews();
}

juce::Colour MainComponent::getRGB(float position)
{
    // Blue falls from 255 at 0 to 0 at 0.5, red rises from 0 at 0.5 to 255 at 1, and green takes
    // the rest: 0.25 gives blue 127, green 128, red 0.
    const auto blueRaw = (int) juce::jmax(0.0f, (1.0f - 2.0f * position) * 255.0f);
    const auto redRaw = (int) juce::jmax(0.0f, (2.0f * position - 1.0f) * 255.0f);
    // Low 8 bits: the no-chord value (x = -1/12) wraps blue 297 to 41 and green -42 to 214.
    const auto blue = (juce::uint8)(blueRaw & 0xff);
    const auto red = (juce::uint8)(redRaw & 0xff);
    const auto green = (juce::uint8)((255 - blueRaw - redRaw) & 0xff);
    return juce::Colour(red, green, blue, 0.4f);
}
