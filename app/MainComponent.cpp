#include "app/MainComponent.h"

#include <AppLogos.h>
#include "app/CtezFileExtensionCheck.h"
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

MainComponent::MainComponent()
    : transportSource(std::make_unique<juce::AudioTransportSource>())
{
    makerLogo = getExternalImageFromMemory(AppLogos::makerlogo_png, AppLogos::makerlogo_pngSize);
    productLogo = getExternalImageFromMemory(AppLogos::productlogo_png, AppLogos::productlogo_pngSize);

    transportSource->addChangeListener(this);
    appNameVersion = "LUMO " + juce::String(majorVersion) + "." + juce::String(minorVersion);

    audioSourcePlayer = std::make_unique<juce::AudioSourcePlayer>();
    audioSourcePlayer->setSource(transportSource.get());
    deviceManager = std::make_unique<juce::AudioDeviceManager>();
    // Without a usable device the program simply runs silent.
    deviceManager->initialise(0, 2, nullptr, true, {}, nullptr);
    deviceManager->addAudioCallback(audioSourcePlayer.get());

    formatManager = std::make_unique<juce::AudioFormatManager>();
    ProgramAudioFormats::registerAll(*formatManager, false);

    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    loadButton = std::make_unique<juce::TextButton>("loadButton");
    addAndMakeVisible(*loadButton);
    loadButton->setButtonText("Load");
    loadButton->addListener(this);

    playButton = std::make_unique<juce::TextButton>("newButton");
    addAndMakeVisible(*playButton);
    playButton->setButtonText("Play");
    playButton->addListener(this);
    playButton->setEnabled(false);

    versionLabel = std::make_unique<juce::Label>(juce::String(), appNameVersion);
    versionLabel->setFont(makeSansSerifFont(24.0f));
    addAndMakeVisible(*versionLabel);

    titleLabel = std::make_unique<juce::Label>(juce::String(), "SDK Demo");
    titleLabel->setFont(makeSansSerifFont(24.0f));
    titleLabel->setJustificationType(juce::Justification::horizontallyCentred);
    addAndMakeVisible(*titleLabel);

    aboutLabel = std::make_unique<juce::Label>(
        juce::String(), "Shows the chords of an audio file as coloured zones on its waveform.");
    aboutLabel->setFont(makeSansSerifFont(12.0f));
    addAndMakeVisible(*aboutLabel);

    thumbnail = std::make_unique<TEZAudioThumbnail>(*formatManager);
    addAndMakeVisible(*thumbnail);
    thumbnail->addChangeListener(this);

    // Opens nothing: the program links to no outside address.
    makerLink = std::make_unique<juce::HyperlinkButton>(juce::String(), juce::URL());
    addAndMakeVisible(*makerLink);

    dictionaryBox = std::make_unique<juce::ComboBox>(juce::String());
    dictionaryBox->addItem("detect chords: extended", 1);
    dictionaryBox->addItem("detect chords: major and minor", 2);
    dictionaryBox->setSelectedId(1, juce::sendNotificationAsync);
    dictionaryBox->setEnabled(false);
    dictionaryBox->addListener(this);
    addAndMakeVisible(*dictionaryBox);

    // The space bar reaches keyPressed only when this component or a child has the focus.
    setWantsKeyboardFocus(true);
    startTimer(20);
}

MainComponent::~MainComponent()
{
    stopTimer();
    thumbnail->removeChangeListener(this);
    thumbnail.reset();

    transportSource->stop();
    transportSource->setSource(nullptr);
    transportSource->removeChangeListener(this);
    audioSourcePlayer->setSource(nullptr);
    deviceManager->removeAudioCallback(audioSourcePlayer.get());
    deviceManager->closeAudioDevice();

    // Nothing may keep drawing with the look-and-feel once it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

juce::Image MainComponent::getExternalImageFromMemory(const char* data, int size)
{
    juce::MemoryInputStream stream(data, (size_t) size, false);
    return juce::PNGImageFormat().decodeImage(stream);
}

juce::Rectangle<int> MainComponent::getMakerLogoBounds() const
{
    return { getWidth() - logoWidth - 20, getHeight() - 48, logoWidth, 32 };
}

void MainComponent::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffffffff), 0.0f, h, juce::Colour(0xffeaeaea), w, 0.0f,
                                           false));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 2.0f);

    const auto logoBounds = getMakerLogoBounds();
    g.drawImage(makerLogo, logoBounds.getX(), logoBounds.getY(), logoBounds.getWidth(), logoBounds.getHeight(),
                0, 0, 178, 60);
    // The link sits 4 pixels above the image it covers.
    makerLink->setBounds(logoBounds.translated(0, -4));

    g.drawImage(productLogo, 20, 20, 48, 48, 0, 0, 96, 96);

    // The frame behind the waveform display.
    g.setColour(juce::Colour(0xffbcbcbc));
    g.fillRoundedRectangle(20.0f, 88.0f, w - 40.0f, h - 153.0f, 4.0f);
}

void MainComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    loadButton->setBounds(20, h - 45, 100, 25);
    playButton->setBounds(140, h - 45, 100, 25);
    versionLabel->setBounds(78, 16, 240, 24);
    titleLabel->setBounds(0, 16, w, 24);
    aboutLabel->setBounds(78, 56, 440, 12);
    thumbnail->setBounds(23, 91, w - 46, h - 159);
    dictionaryBox->setBounds(310, h - 45, 220, 25);
}

void MainComponent::switchPlayStop()
{
    if (transportSource->isPlaying())
    {
        transportSource->stop();
        transportSource->setPosition(0.0);
        playButton->setButtonText("Play");
        return;
    }
    if (transportSource->hasStreamFinished())
        transportSource->setPosition(0.0);
    transportSource->start();
    playButton->setButtonText("Stop");
}

bool MainComponent::keyPressed(const juce::KeyPress& key)
{
    // While Play is disabled (nothing loaded, or after a cancel or an error) the
    // transport may still hold an old file: the space bar must not start it.
    if (key.getKeyCode() == spaceKeyCode && playButton->isEnabled())
        switchPlayStop();
    return false;
}

void MainComponent::prepareForNewFile()
{
    transportSource->stop();
    transportSource->setPosition(0.0);
    hasResult = false;
}

void MainComponent::buttonClicked(juce::Button* button)
{
    if (button == loadButton.get())
    {
        transportSource->stop();
        transportSource->setPosition(0.0);

        juce::StringArray patterns;
        for (const auto& extension : CtezFileExtensionCheck::GetWildcardList())
            patterns.add("*" + extension);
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
}

bool MainComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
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
    if (source == transportSource.get())
    {
        playButton->setButtonText(transportSource->isPlaying() ? "Stop" : "Play");
        if (transportSource->hasStreamFinished())
            playButton->setButtonText("Play");
    }
    if (source == thumbnail.get())
    {
        transportSource->setPosition(thumbnail->getNewPlayPosition());
        if (! transportSource->isPlaying())
        {
            transportSource->start();
            playButton->setButtonText("Stop");
        }
    }
}

void MainComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != dictionaryBox.get())
        return;
    const auto selectedId = dictionaryBox->getSelectedId();
    if (selectedId == 1)
        dictionaryType = LumoIf::kExtended;
    else if (selectedId == 2)
        dictionaryType = LumoIf::kMajorMinor;
    process({});
}

void MainComponent::timerCallback()
{
    thumbnail->setIsPlaying(transportSource->isPlaying());
    thumbnail->setPlayPosition(transportSource->getCurrentPosition());
}

void MainComponent::process(juce::String fileName)
{
    // Re-decoding: only the chord engine's decoding runs again, on the kept analysis.
    if (hasResult && analysisChain != nullptr)
    {
        if (analysisChain->reProcess(dictionaryType) != 0)
        {
            // The zones stay as they are; the reason is shown.
            showNewAnalysisMessages();
            return;
        }
        thumbnail->removeCuePoints();
        addChordZones(analysisChain->getChordResult());
        showNewAnalysisMessages();
        return;
    }

    if (fileName.isEmpty())
        return;

    // A new file always starts with the extended dictionary.
    dictionaryBox->setSelectedId(1, juce::sendNotificationAsync);
    dictionaryType = LumoIf::kExtended;

    analysisChain = new LumoAudioChain();
    numMessageCharactersShown = 0;
    analysisChain->setFilename(fileName);
    totalLength = analysisChain->getTotalLength();
    sampleRate = analysisChain->getSampleRate();
    numChannels = analysisChain->getNumChannels();
    blockSize = 512;
    if (numChannels == 0)
    {
        detachPlayback();
        displayAlertAndReset(noAudioMessage);
        return;
    }
    analysisChain->setNumChannels(numChannels);

    analysisTask = std::make_unique<AudioAnalysisTask>(analysisChain.get(), totalLength, sampleRate, numChannels,
                                                       blockSize);
    // The task's own answer, read after its thread has ended, is what hands the chain's
    // results over to this thread.
    const bool finished = analysisTask->runThread(juce::Thread::Priority::normal);
    const bool readWholeFile = analysisTask->hasReadWholeFile();
    if (! finished || ! readWholeFile)
    {
        detachPlayback();
        playButton->setEnabled(false);
        thumbnail->reset();
        dictionaryBox->setEnabled(false);
        return;
    }

    // Playback reads the file a second time; it may have gone since the analysis read it.
    const juce::File file(fileName);
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager->createReaderFor(file));
    if (reader == nullptr)
    {
        detachPlayback();
        displayAlertAndReset(noAudioMessage);
        return;
    }
    openFileForPlayback(file, std::move(reader));
    addChordZones(analysisChain->getChordResult());
    hasResult = true;
    playButton->setEnabled(true);
    dictionaryBox->setEnabled(true);
    showNewAnalysisMessages();
}

void MainComponent::addChordZones(LumoResultIf* chords)
{
    if (chords == nullptr)
        return;
    for (int i = 0; i < chords->GetNumEntries(); ++i)
    {
        const auto entry = chords->GetEntry(i);
        const auto chord = entry.GetChord();
        // The no-chord's root is -1: it gets a colour of its own, and a zone like any chord.
        const float root = (float) chord.GetRootPitch();
        thumbnail->addCuePoint(entry.GetStartTimeInS(), getRGB(root / 12.0f), juce::String(chord.GetName()));
    }
}

void MainComponent::detachPlayback()
{
    transportSource->stop();
    // The transport's change message asks for its stream, which needs a source: deliver
    // it now, while the source is still there.
    transportSource->dispatchPendingMessages();
    transportSource->setSource(nullptr);
    readerSource = nullptr;
    fileReader = nullptr;
}

void MainComponent::showNewAnalysisMessages()
{
    if (analysisChain == nullptr)
        return;
    const auto messages = analysisChain->getAnalysisSource().getErrorText();
    const auto newMessages = messages.substring(numMessageCharactersShown).trim();
    numMessageCharactersShown = messages.length();
    if (newMessages.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Analysis messages",
                                               newMessages);
}

void MainComponent::openFileForPlayback(const juce::File& file, std::unique_ptr<juce::AudioFormatReader> reader)
{
    currentFile = std::make_unique<juce::File>(file);
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(appNameVersion + " - " + currentFile->getFileName());

    fileReader = reader.get();
    transportSource->setSource(nullptr);
    readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
    // No read-ahead thread; the transport corrects for the file's rate; at most 2 channels.
    transportSource->setSource(readerSource.get(), 0, nullptr, sampleRate, 2);

    thumbnail->init(*currentFile, fileReader);
}

void MainComponent::displayAlertAndReset(juce::String message)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(appNameVersion);
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", message);
    playButton->setEnabled(false);
    thumbnail->reset();
    dictionaryBox->setEnabled(false);
}

juce::Colour MainComponent::getRGB(float position)
{
    const auto blueRaw = (int) juce::jmax(0.0f, (1.0f - 2.0f * position) * 255.0f);
    const auto redRaw = (int) juce::jmax(0.0f, (2.0f * position - 1.0f) * 255.0f);
    // Low 8 bits: the no-chord value (x = -1/12) wraps blue 297 to 41 and green -42 to 214.
    const auto blue = (juce::uint8) (blueRaw & 0xff);
    const auto red = (juce::uint8) (redRaw & 0xff);
    const auto green = (juce::uint8) ((255 - blueRaw - redRaw) & 0xff);
    return juce::Colour(red, green, blue, 0.4f);
}
