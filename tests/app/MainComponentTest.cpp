/*
 * Drives the main component as a user would and checks its state. The areas covered are layout and
 * painting at several sizes, loading and its error paths, and playback with play, pause, stop,
 * loops, speed and transposition. Chord display and export are checked as well. Most tests use a
 * fixture whose audio device is closed, so playback moves only when a test pulls blocks from the
 * transport; stops go through a helper thread that pulls blocks meanwhile. Two tests build their
 * own component on a real or a paced device to check timing, and all audio is written to a
 * temporary folder per test.
 */
#include "app/MainComponent.h"
#include "support/PacedNullDevice.h"
#include "support/TestAudioFiles.h"
#include "support/TestMessageLoop.h"
#include "support/TestMouseEvents.h"
#include "cli/FileAnalyzer.h"
#include "output/ResultWriter.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace
{
// Every test file is written at this rate, and the frame counts and tolerances below are derived
// from it.
constexpr double rate = 44100.0;
const juce::String noAudioMessage = "Sorry, no audio data found in file.";

// Rectangles are compared as text, so a failure prints both in readable form.
std::string text(juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}

// The component at the smallest window size, with test files in a temporary folder.
class MainComponentTest : public ::testing::Test
{
protected:
    // 600 by 300 is the smallest window size; the layout numbers in these tests are for this size.
    MainComponentTest()
    {
        main.setSize(600, 300);
        main.setVisible(true);
        detachDevice();
    }

    // Alerts are cancelled and playback stopped before the component is destroyed; the stop goes
    // through the helper thread because, with the device closed, nothing else would answer it.
    ~MainComponentTest() override
    {
        dismissAlerts();
        if (main.getTransportSource().isPlaying())
            withAudioThread([&] { main.getTransportSource().stop(); });
    }

    juce::File writeTone(const juce::String& name, double seconds, int numChannels = 2)
    {
        const auto file = directory.getFile(name);
        // The frame count is the duration times the rate, truncated: 1.0 s gives 44100 frames and
        // 0.1 s gives 4410.
        const auto signal = TestAudioFiles::makeSine(numChannels, (juce::int64)(seconds * rate), rate, 440.0, 0.5f);
        EXPECT_TRUE(TestAudioFiles::writeWavOrAiff(file, signal, rate));
        return file;
    }

    // The alert on screen, if any; its description reads "<title>. <message>".
    static juce::AlertWindow* findAlert()
    {
        // Returns the first AlertWindow among the modal components, or nullptr when there is none.
        auto* modal = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal->getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(i)))
                return alert;
        return nullptr;
    }

    static void dismissAlerts()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // The pump lets the cancelled alerts' messages run.
        TestMessageLoop::pump(20);
    }

    // Plays without a device thread: blocks are pulled here, so nothing depends on time
    // (and the null device, which has no clock, does not spin a core meanwhile).
    void detachDevice()
    {
        // Closing the device leaves the transport unprepared, so it is prepared here by hand, with
        // the same 512-sample block size the pulls use.
        main.getDeviceManager().closeAudioDevice();
        main.getTransportSource().prepareToPlay(512, rate);
    }

    void pullBlock()
    {
        // Two channels of 512 samples, matching the size the transport was prepared for.
        juce::AudioBuffer<float> buffer(2, 512);
        juce::AudioSourceChannelInfo info(buffer);
        main.getTransportSource().getNextAudioBlock(info);
    }

    // Runs `action` while a stand-in audio thread pulls blocks. The transport's stop()
    // waits (up to a second) for the audio thread to take note; with the device closed
    // nobody else would.
    void withAudioThread(const std::function<void()>& action)
    {
        // The flag is atomic because the helper thread reads it while this thread sets it.
        std::atomic<bool> done { false };
        std::thread audioThread([&] {
            juce::AudioBuffer<float> buffer(2, 512);
            while (! done)
            {
                juce::AudioSourceChannelInfo info(buffer);
                main.getTransportSource().getNextAudioBlock(info);
                // The 1 ms sleep keeps the helper from spinning; each pass still moves the
                // transport on by 512 samples.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        action();
        // The flag is set only after the action returns, so the helper keeps pulling for as long
        // as a stop may wait.
        done = true;
        audioThread.join();
    }

    // Pulls blocks until the transport stops by itself; false if it never does.
    bool pullUntilStopped()
    {
        // 100000 blocks of 512 samples is about 1160 s of audio, a guard against a transport that
        // never ends; every file here is far shorter.
        for (int block = 0; block < 100000 && main.getTransportSource().isPlaying(); ++block)
            pullBlock();
        return ! main.getTransportSource().isPlaying();
    }

    void clickThumbnailAt(float zoneX)
    {
        auto& zone = main.getThumbnail().getZone();
        // The press goes straight to the zone's mouseDown at height 50; x is measured across the
        // whole zone, not the visible view.
        zone.mouseDown(TestMouseEvents::makeEvent(zone, { zoneX, 50.0f }));
        TestMessageLoop::pump(50); // zone -> thumbnail -> main component, two change messages
    }

    TestAudioFiles::TemporaryDirectory directory;
    MainComponent main;
};

struct ColourCase
{
    // Root pitch class from 0 to 11, or -1 for no chord.
    int root;
    juce::uint8 red, green, blue;
};

class ChordColourRule : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(ChordColourRule, RootsRunFromBlueThroughGreenToRed)
{
    MainComponent main;
    const auto [root, red, green, blue] = GetParam();
    // As the analysis computes it: root / 12.0 in single precision.
    const auto colour = main.getRGB((float) root / 12.0f);
    EXPECT_EQ(colour.getRed(), red) << "root " << root;
    EXPECT_EQ(colour.getGreen(), green) << "root " << root;
    EXPECT_EQ(colour.getBlue(), blue) << "root " << root;
    // 102 out of 255 is 0.4.
    EXPECT_EQ(colour.getAlpha(), 102) << "alpha 0.4";
}

// Root -1 feeds -1/12 and gets a colour of its own, not the blue of root 0.
INSTANTIATE_TEST_SUITE_P(
    AllRoots, ChordColourRule,
    ::testing::Values(ColourCase { -1, 0, 214, 41 }, ColourCase { 0, 0, 0, 255 }, ColourCase { 1, 0, 43, 212 },
                      ColourCase { 2, 0, 86, 169 }, ColourCase { 3, 0, 128, 127 }, ColourCase { 4, 0, 171, 84 },
                      ColourCase { 5, 0, 213, 42 }, ColourCase { 6, 0, 255, 0 }, ColourCase { 7, 42, 213, 0 },
                      ColourCase { 8, 85, 170, 0 }, ColourCase { 9, 127, 128, 0 }, ColourCase { 10, 169, 86, 0 },
                      ColourCase { 11, 212, 43, 0 }),
    [](const auto& paramInfo) {
        // Case names come out as NoChord or Root0 to Root11.
        return paramInfo.param.root < 0 ? std::string("NoChord") : "Root" + std::to_string(paramInfo.param.root);
    });

TEST_F(MainComponentTest, LayoutAtTheSmallestWindow)
{
    // The bottom row holds the transport, Export, View and the selector left of the logo.
    EXPECT_EQ(text(main.getLoadButton().getBounds()), text({ 20, 255, 60, 25 }));
    EXPECT_EQ(text(main.getPlayButton().getBounds()), text({ 84, 255, 64, 25 }));
    EXPECT_EQ(text(main.getStopButton().getBounds()), text({ 152, 255, 52, 25 }));
    EXPECT_EQ(text(main.getViewButton().getBounds()), text({ 268, 255, 52, 25 }));
    // The waveform frame at this size is (20, 88, 560, 147); the thumbnail sits 3 pixels inside it
    // on each side, giving (23, 91, 554, 141).
    EXPECT_EQ(text(main.getThumbnail().getBounds()), text({ 23, 91, 554, 141 }));
    EXPECT_EQ(text(main.getDictionaryBox().getBounds()), text({ 324, 255, 156, 25 }));
    EXPECT_EQ(text(main.getMakerLogoBounds()), text({ 486, 252, 94, 32 }));

    // The link over the logo is placed while painting, 4 pixels above the image.
    main.createComponentSnapshot(main.getLocalBounds());
    // The logo is at y 252, so 4 pixels above puts the link at 248.
    EXPECT_EQ(text(main.getMakerLink().getBounds()), text({ 486, 248, 94, 32 }));
    EXPECT_FALSE(main.getMakerLink().getURL().isWellFormed()) << "the link opens nothing outside";

    // The selector is a visible child, so it can be used.
    EXPECT_EQ(main.getDictionaryBox().getParentComponent(), &main);
    EXPECT_TRUE(main.getDictionaryBox().isVisible());
    EXPECT_EQ(main.getDictionaryBox().getNumItems(), 3);
    EXPECT_EQ(main.getDictionaryBox().getItemText(1), "detect chords: major and minor");
    EXPECT_EQ(main.getDictionaryBox().getItemText(2), "detect chords: extended with inversions");

    // Children found by position, as a user would click them.
    const auto* underSelector = main.getComponentAt(400, 265);
    // The point (400, 265) lies inside the selector's bounds; the hit may land on the box itself
    // or on one of its children.
    EXPECT_TRUE(underSelector == &main.getDictionaryBox() || main.getDictionaryBox().isParentOf(underSelector));
    // (50, 265) lies inside Load's span from 20 to 80.
    EXPECT_EQ(main.getComponentAt(50, 265), &main.getLoadButton());
}

TEST_F(MainComponentTest, PaintsFrameAndLogos)
{
    const auto image = main.createComponentSnapshot(main.getLocalBounds());
    // The 3-pixel frame around the waveform display.
    EXPECT_EQ(image.getPixelAt(21, 150).getARGB(), 0xffbcbcbcu);
    EXPECT_EQ(image.getPixelAt(300, 89).getARGB(), 0xffbcbcbcu);
    // Product logo at (20, 20, 48, 48): its ring is coloured, its centre white.
    EXPECT_GT(image.getPixelAt(44, 23).getSaturation(), 0.5f);
    EXPECT_EQ(image.getPixelAt(35, 44).getARGB(), 0xffffffffu);
    // Maker logo: dark strokes somewhere in its rectangle.
    float darkest = 1.0f;
    // Scans row 268 across the maker logo's 94 pixels; the darkest pixel must be below half
    // brightness.
    for (int x = 486; x < 580; ++x)
        darkest = juce::jmin(darkest, image.getPixelAt(x, 268).getBrightness());
    EXPECT_LT(darkest, 0.5f);
}

TEST_F(MainComponentTest, StartsWithOnlyLoadEnabled)
{
    EXPECT_TRUE(main.getLoadButton().isEnabled());
    EXPECT_EQ(main.getLoadButton().getButtonText(), "Load");
    EXPECT_FALSE(main.getPlayButton().isEnabled());
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Play");
    EXPECT_EQ(main.getPlayButton().getName(), "newButton");
    EXPECT_FALSE(main.getDictionaryBox().isEnabled());
    // Id 1 is preselected even though the box stays disabled until a file is analysed.
    EXPECT_EQ(main.getDictionaryBox().getSelectedId(), 1);
    EXPECT_EQ(main.getAppNameVersion(), "LUMO 1.0");
    EXPECT_FALSE(main.getHasResult());
}

TEST_F(MainComponentTest, DragIsDecidedByTheFirstFile)
{
    // A folder that really exists, so the case below covers a directory path and not just a
    // missing file.
    const auto folder = directory.getDirectory().getChildFile("Music");
    folder.createDirectory();
    struct DragCase
    {
        juce::StringArray files;
        bool interested;
    };
    // Only the first name counts: mp3 then flac is accepted, flac then mp3 is refused, and an
    // empty list is refused.
    const std::vector<DragCase> cases {
        { { "/tmp/x.WAV" }, true },
        { { "/tmp/x.aif" }, true },
        { { "/tmp/x.flac" }, false },
        { { "/tmp/x" }, false },
        { { folder.getFullPathName() }, false },
        { { "/tmp/x.mp3", "/tmp/y.flac" }, true },
        { { "/tmp/y.flac", "/tmp/x.mp3" }, false },
        { {}, false },
    };
    for (const auto& dragCase : cases)
        EXPECT_EQ(main.isInterestedInFileDrag(dragCase.files), dragCase.interested)
            << dragCase.files.joinIntoString(", ");
}

TEST_F(MainComponentTest, DropOpensOnlyTheFirstFile)
{
    const auto first = writeTone("first.wav", 1.0);
    const auto second = writeTone("second.wav", 2.0);
    // The drop position plays no part; only the first file is opened.
    main.filesDropped({ first.getFullPathName(), second.getFullPathName() }, 10, 10);

    EXPECT_DOUBLE_EQ(main.getThumbnail().getLengthSeconds(), 1.0);
    // 44100 frames means the one-second first file, not the two-second second one.
    EXPECT_EQ(main.getTransportSource().getTotalLength(), 44100);
    EXPECT_TRUE(main.getPlayButton().isEnabled());
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Play");
    EXPECT_FALSE(main.getThumbnail().getMessageLabel().isVisible());
}

TEST_F(MainComponentTest, NewFileStartsWithTheExtendedDictionary)
{
    // Id 2 gives dictionary type 0, and id 1, which a new file restores, gives type 1.
    main.getDictionaryBox().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(main.getDictionaryType(), 0);
    // An empty path, with nothing loaded before, leaves the selection as it is.
    main.process({}); // nothing to re-decode yet: no change
    EXPECT_EQ(main.getDictionaryBox().getSelectedId(), 2);

    main.process(writeTone("song.aiff", 0.5).getFullPathName());
    EXPECT_EQ(main.getDictionaryBox().getSelectedId(), 1);
    EXPECT_EQ(main.getDictionaryType(), 1);
    // The selector's change message arrives later; pumping it shows that it does not turn the type
    // back.
    TestMessageLoop::pump(20); // the selector's asynchronous change message
    EXPECT_EQ(main.getDictionaryType(), 1);
}

struct BrokenFileCase
{
    const char* name;
    std::function<void(const juce::File&, const juce::File& validWav)> write;
    std::optional<bool> expectAlert; // empty: either answer, as long as nothing crashes
};

TEST_F(MainComponentTest, FilesWithoutAudioNeverCrash)
{
    const auto valid = writeTone("valid.wav", 1.0);
    juce::MemoryBlock validBytes;
    ASSERT_TRUE(valid.loadFileAsData(validBytes));
    // Text under each audio extension checks that non-audio content is refused whatever the
    // extension.
    const auto writeText = [](const juce::File& file, const juce::File&) {
        file.replaceWithText("This is a shopping list, not a song.\n");
    };
    // Returns a writer that keeps only the first numBytes of the valid WAV. It captures the bytes
    // by reference, so it must not outlive this test.
    const auto writePrefix = [&](size_t numBytes) {
        return [&validBytes, numBytes](const juce::File& file, const juce::File&) {
            file.replaceWithData(validBytes.getData(), numBytes);
        };
    };

    const std::vector<BrokenFileCase> cases {
        { "text.wav", writeText, true },
        { "text.aiff", writeText, true },
        { "text.mp3", writeText, true },
        { "empty.wav", [](const juce::File& file, const juce::File&) { file.create(); }, true },
        { "cut-in-header.wav", writePrefix(20), true },
        { "header-only.wav", writePrefix(44), std::nullopt },
        { "cut-in-data.wav", writePrefix(1000), std::nullopt },
    };

    for (const auto& brokenCase : cases)
    {
        SCOPED_TRACE(brokenCase.name);
        const auto file = directory.getFile(brokenCase.name);
        brokenCase.write(file, valid);

        main.filesDropped({ file.getFullPathName() }, 0, 0);
        TestMessageLoop::pump(20);
        // Painting is exercised too, so a half-read file is drawn as well as opened.
        main.createComponentSnapshot(main.getLocalBounds()); // draws whatever is loaded

        const auto* alert = findAlert();
        if (brokenCase.expectAlert.has_value())
        {
            EXPECT_EQ(alert != nullptr, *brokenCase.expectAlert);
        }
        // Whenever an alert shows, the reset must have disabled Play and the selector and shown
        // the message label.
        if (alert != nullptr)
        {
            EXPECT_EQ(alert->getDescription(), "Error. " + noAudioMessage);
            EXPECT_FALSE(main.getPlayButton().isEnabled());
            EXPECT_FALSE(main.getDictionaryBox().isEnabled());
            EXPECT_TRUE(main.getThumbnail().getMessageLabel().isVisible());
        }
        // Each case dismisses its alert before the next one, so findAlert never sees a stale
        // alert.
        dismissAlerts();
    }
}

TEST_F(MainComponentTest, AFileAtARateNothingTakesLeavesNothingToPlay)
{
    // A 1 Hz WAV: a valid header the readers accept, 64 frames of 16-bit mono.
    juce::MemoryOutputStream wav;
    const auto word = [&](int v) { wav.writeInt(v); };
    const auto half = [&](int v) { wav.writeShort((short) v); };
    wav.write("RIFF", 4);
    // The RIFF size is the 36 header bytes after this field plus the 128 data bytes.
    word(36 + 128);
    wav.write("WAVEfmt ", 8);
    word(16);
    half(1);
    half(1);
    word(1);
    word(2);
    half(2);
    half(16);
    wav.write("data", 4);
    word(128);
    for (int i = 0; i < 64; ++i)
        half(i * 100);
    const auto file = directory.getFile("one-hertz.wav");
    ASSERT_TRUE(file.replaceWithData(wav.getData(), wav.getDataSize()));

    // A valid file goes first, so the rejection is seen to disable a Play button that was enabled.
    main.filesDropped({ writeTone("valid.wav", 1.0).getFullPathName() }, 0, 0);
    TestMessageLoop::pump(20);
    ASSERT_TRUE(main.getPlayButton().isEnabled());
    main.filesDropped({ file.getFullPathName() }, 0, 0);
    TestMessageLoop::pump(20);
    const auto* alert = findAlert();
    ASSERT_NE(alert, nullptr);
    // The message gives the rejected rate and the accepted range.
    EXPECT_EQ(alert->getDescription(), "Error. Sorry, sample rate 1 Hz is not supported (8000-768000 Hz).");
    EXPECT_FALSE(main.getPlayButton().isEnabled());
    EXPECT_FALSE(main.getDictionaryBox().isEnabled());
    EXPECT_FALSE(main.getExportButton().isEnabled());
}

TEST_F(MainComponentTest, SpaceBarDoesNothingWhilePlayIsDisabled)
{
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    const auto valid = writeTone("valid.wav", 1.0);
    const auto broken = directory.getFile("broken.wav");
    broken.replaceWithText("not audio");

    main.process(valid.getFullPathName());
    EXPECT_FALSE(main.keyPressed(space)) << "the key always travels on";
    // The space started playback; the second space, below, pauses it and needs the helper thread,
    // because pausing waits for the audio thread.
    EXPECT_TRUE(main.getTransportSource().isPlaying());
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Pause");
    withAudioThread([&] { main.keyPressed(space); });
    EXPECT_FALSE(main.getTransportSource().isPlaying());

    // The error resets the display, but the transport still holds the first file.
    main.filesDropped({ broken.getFullPathName() }, 0, 0);
    ASSERT_FALSE(main.getPlayButton().isEnabled());
    EXPECT_FALSE(main.keyPressed(space));
    // The transport still holds the first file, so only the disabled Play button keeps the space
    // from starting it.
    EXPECT_FALSE(main.getTransportSource().isPlaying());
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Play");

    // Other keys never start playback.
    main.process(valid.getFullPathName());
    // The file was reloaded so Play is enabled again, yet a letter key still starts nothing.
    main.keyPressed(juce::KeyPress('p'));
    EXPECT_FALSE(main.getTransportSource().isPlaying());
}

TEST_F(MainComponentTest, PlayPauseStopTextAndRewindRules)
{
    // A tenth of a second is 4410 frames, so playing to the end takes nine pulls of 512.
    main.process(writeTone("short.wav", 0.1).getFullPathName());
    auto& transport = main.getTransportSource();

    main.switchPlayStop();
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Pause");
    // One pulled block moves the position past 0, so the pause below has a place to keep.
    pullBlock();

    // A pause keeps the place; playing again goes on from there.
    withAudioThread([&] { main.switchPlayStop(); });
    EXPECT_FALSE(transport.isPlaying());
    const auto paused = transport.getCurrentPosition();
    EXPECT_GT(paused, 0.0);
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Play");
    main.switchPlayStop();
    // Restarting after a pause leaves the position unchanged until a block is pulled.
    EXPECT_EQ(transport.getCurrentPosition(), paused);
    pullBlock();
    EXPECT_GT(transport.getCurrentPosition(), paused);

    // Stop returns to the start.
    withAudioThread([&] { main.buttonClicked(&main.getStopButton()); });
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_EQ(transport.getCurrentPosition(), 0.0);
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Play");

    // At the end of the stream the transport's change message turns the text back.
    main.switchPlayStop();
    ASSERT_TRUE(pullUntilStopped());
    EXPECT_TRUE(transport.hasStreamFinished());
    // The text changes on the message thread after the last pull, so messages are pumped for up to
    // 2000 ms while waiting for it.
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return main.getPlayButton().getButtonText() == "Play"; }, 2000));

    // The next start rewinds to 0 first.
    main.switchPlayStop();
    EXPECT_TRUE(transport.isPlaying());
    // The stream had finished, so starting again rewinds to 0 before playing.
    EXPECT_EQ(transport.getCurrentPosition(), 0.0);
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Pause");
    pullBlock();
    // One pull after the rewind does not end playback at once.
    EXPECT_TRUE(transport.isPlaying());

    // The same through the Play button.
    withAudioThread([&] { main.buttonClicked(&main.getPlayButton()); });
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Play");
}

TEST_F(MainComponentTest, ClickInTheWaveformJumpsAndStartsPlayback)
{
    main.process(writeTone("two-seconds.wav", 2.0).getFullPathName());
    auto& transport = main.getTransportSource();
    // The zone is the full-length waveform area and may be wider than the visible view.
    const auto zoneWidth = (float) main.getThumbnail().getZone().getWidth();

    // Half of the zone's width on a 2 s file is 1 s.
    clickThumbnailAt(zoneWidth * 0.5f); // stopped: jump to 1 s and play
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_NEAR(transport.getCurrentPosition(), 1.0, 0.01);
    EXPECT_EQ(main.getPlayButton().getButtonText(), "Pause");

    // A quarter of the width is 0.5 s; the click moves the position and leaves playback running.
    clickThumbnailAt(zoneWidth * 0.25f); // playing: only jump
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_NEAR(transport.getCurrentPosition(), 0.5, 0.01);

    // The 20 ms timer hands play state and position to the display.
    main.timerCallback();
    EXPECT_TRUE(main.getThumbnail().getZone().getIsPlaying());
    EXPECT_NEAR(main.getThumbnail().getZone().getPlayPosition(), 0.5, 0.01);
}

TEST_F(MainComponentTest, CursorMovesAndViewPagesDuringPlayback)
{
    main.process(writeTone("four-seconds.wav", 4.0).getFullPathName());
    auto& thumbnail = main.getThumbnail();
    auto& zone = thumbnail.getZone();
    const auto viewWidth = thumbnail.getWidth();
    // At zoom 2 the zone is twice the view's width, so a 4 s file shows its first 2 s.
    ASSERT_EQ(zone.getWidth(), 2 * viewWidth); // the first half in view

    main.switchPlayStop();
    int lastCursorX = -1;
    int pages = 0;
    // Ticks of both 20 ms timers, with the audio pulled in between as the device would.
    while (main.getTransportSource().isPlaying())
    {
        // Two pulls of 512 samples are about 23 ms of audio, close to the 20 ms each tick stands
        // for.
        for (int block = 0; block < 2; ++block)
            pullBlock();
        const auto viewXBefore = thumbnail.getViewPositionX();
        main.timerCallback();
        thumbnail.timerCallback();
        // Leaving as soon as the cursor hides ends the checks at the end of playback.
        if (! zone.isCursorVisible())
            break;
        EXPECT_GE(zone.getCurrentPositionMarkerPosX(), lastCursorX) << "the cursor only moves forward";
        lastCursorX = zone.getCurrentPositionMarkerPosX();
        if (thumbnail.getViewPositionX() != viewXBefore)
        {
            ++pages;
            // When the view moves, it jumps to the cursor, but never so far that it would pass the
            // zone's end.
            EXPECT_EQ(thumbnail.getViewPositionX(), juce::jmin(lastCursorX, zone.getWidth() - viewWidth));
        }
        EXPECT_GE(lastCursorX, thumbnail.getViewPositionX());
        EXPECT_LE(lastCursorX, thumbnail.getViewPositionX() + viewWidth);
    }
    EXPECT_EQ(pages, 1) << "one page forward: from the first half to the second";
    // The last cursor seen is past 90 % of the zone, so playback was followed almost to the end.
    EXPECT_GT(lastCursorX, zone.getWidth() * 9 / 10);
}

// ALSA's null device has no clock: it takes samples as fast as they come, so this
// file plays in a blink. The cursor and paging are followed tick by tick above.
TEST_F(MainComponentTest, PlaysOnTheDefaultDeviceUntilTheEnd)
{
    // This component keeps its device open, unlike the fixture's.
    MainComponent player; // the fixture's component has its device closed
    auto* device = player.getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE(device, nullptr) << "no audio device opened: run through ./test.sh, which points ALSA at its "
                                  "null device (scripts/null-audio-home.sh)";
    EXPECT_TRUE(device->isPlaying());
    // The open device has two active output channels.
    EXPECT_EQ(device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    player.process(writeTone("half-second.wav", 0.5).getFullPathName());
    player.buttonClicked(&player.getPlayButton());
    auto& transport = player.getTransportSource();
    // The first wait proves the device thread pulls at all; the second proves that the end is
    // reached and the text restored, each with a generous limit.
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return transport.getCurrentPosition() > 0.1; }, 10000))
        << "the device thread never pulled the transport";
    EXPECT_TRUE(TestMessageLoop::pumpUntil(
        [&] { return transport.hasStreamFinished() && player.getPlayButton().getButtonText() == "Play"; }, 20000));
    EXPECT_FALSE(transport.isPlaying());
}

// On a device that asks for blocks in real time, playback takes the file's time: the
// position never runs ahead of the clock, pause holds it, and the end comes.
TEST_F(MainComponentTest, PlaysInRealTimeOnAPacedDevice)
{
    MainComponent player;
    auto& devices = player.getDeviceManager();
    // The paced device type is registered and then selected by its name.
    devices.addAudioDeviceType(std::make_unique<PacedNullDeviceType>());
    devices.setCurrentAudioDeviceType(PacedNullDeviceType::typeName, true);
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getTypeName(), PacedNullDeviceType::typeName);

    player.process(writeTone("second.wav", 1.0).getFullPathName());
    auto& transport = player.getTransportSource();
    // Wall-clock seconds since just before playback starts.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [&] { return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0; };
    player.switchPlayStop();
    ASSERT_TRUE(TestMessageLoop::pumpUntil([&] { return transport.getCurrentPosition() > 0.3; }, 10000));
    // The 0.05 s margin allows for the position moving in whole blocks and for the timing of the
    // check.
    EXPECT_LE(transport.getCurrentPosition(), elapsed() + 0.05) << "never ahead of the clock";

    player.switchPlayStop();
    // 100 ms lets the pause settle before the position is sampled; it must then hold through 200
    // ms more.
    TestMessageLoop::pump(100);
    const auto paused = transport.getCurrentPosition();
    TestMessageLoop::pump(200);
    EXPECT_EQ(transport.getCurrentPosition(), paused) << "a pause holds the place";

    player.switchPlayStop();
    EXPECT_TRUE(TestMessageLoop::pumpUntil(
        [&] { return transport.hasStreamFinished() && player.getPlayButton().getButtonText() == "Play"; }, 10000));
    // Playing takes at least the file's second plus the 300 ms of pumping while paused; 0.95 s
    // leaves room for block rounding.
    EXPECT_GE(elapsed(), 0.95) << "a second of audio took at least a second, the pause besides";
    devices.closeAudioDevice();
}

TEST_F(MainComponentTest, ZonesAddedAfterOpeningAreShown)
{
    main.process(writeTone("zones.wav", 4.0).getFullPathName());
    auto& thumbnail = main.getThumbnail();
    // Clears the zones added on load, so only the four below are counted.
    thumbnail.removeCuePoints(); // the analysis' own zones
    const std::vector<std::pair<float, int>> chords { { 0.0f, 0 }, { 1.0f, 5 }, { 2.0f, 7 }, { 3.0f, -1 } };
    for (auto [start, root] : chords)
        thumbnail.addCuePoint(start, main.getRGB((float) root / 12.0f), "X");
    ASSERT_EQ(thumbnail.getNumOfCuepoints(), 4);
    // The third cue starts at 2.0 s of a 4.0 s file, halfway.
    EXPECT_FLOAT_EQ(thumbnail.getCuepointPositionRelative(2), 0.5f);

    // The reset after an error clears them.
    main.displayAlertAndReset("Something went wrong.");
    EXPECT_EQ(thumbnail.getNumOfCuepoints(), 0);
    ASSERT_NE(findAlert(), nullptr);
    EXPECT_EQ(findAlert()->getDescription(), "Error. Something went wrong.");
}

// A song of eight chords, one per second, struck on every half second (120 BPM).
juce::File writeChordSong(const juce::File& file)
{
    // One frequency per whole second: casting the time to size_t picks entry 0 for the first
    // second, up to entry 7 for the last.
    const double notesHz[] = { 261.6, 349.2, 392.0, 220.0, 261.6, 196.0, 329.6, 261.6 };
    const auto signal = TestAudioFiles::makeSignal(2, (juce::int64)(8 * rate), [&](int channel, juce::int64 frame) {
        const auto seconds = (double) frame / rate;
        const auto hz = notesHz[(size_t) seconds];
        // The time since the last strike restarts every 0.5 s, so the decay exp(-6 t) restarts
        // twice a second: 120 strikes a minute.
        const auto sinceStrike = std::fmod(seconds, 0.5);
        // A slow sine with a per-channel offset varies the loudness over time and makes the two
        // channels differ a little.
        const auto envelope = std::exp(-6.0 * sinceStrike) * (0.6 + 0.3 * std::sin(seconds * 1.7 + channel));
        const auto phase = 2.0 * juce::MathConstants<double>::pi * hz * seconds;
        // A partial at 1.5 times the frequency is added at 0.4, and dividing by 1.4 keeps that sum
        // within ±1. With the envelope's peak of 0.9 times 0.8, samples stay under 0.72.
        return (float) (0.8 * envelope * (std::sin(phase) + 0.4 * std::sin(1.5 * phase)) / 1.4);
    });
    EXPECT_TRUE(TestAudioFiles::writeWavOrAiff(file, signal, rate));
    return file;
}

TEST_F(MainComponentTest, PictureOfASongWithChordZones)
{
    main.process(writeChordSong(directory.getFile("song.wav")).getFullPathName());

    auto& thumbnail = main.getThumbnail();
    // Cue points with hand-written names and roots; root -1 stands for no chord.
    const std::vector<std::tuple<float, int, const char*>> chords {
        { 0.0f, 0, "C:maj" }, { 1.0f, 5, "F:maj" }, { 2.0f, 7, "G:7" },   { 3.0f, 9, "A:min" },
        { 4.0f, 0, "C:maj" }, { 5.0f, 7, "G:maj" }, { 6.0f, 4, "E:min" }, { 7.0f, -1, "N" },
    };
    for (const auto& [start, root, name] : chords)
        thumbnail.addCuePoint(start, main.getRGB((float) root / 12.0f), name);
    // Messages are pumped until the waveform is fully loaded, then a little longer for the
    // repaint.
    ASSERT_TRUE(TestMessageLoop::pumpUntil([&] { return thumbnail.getZone().isWaveformFullyLoaded(); }, 10000));
    TestMessageLoop::pump(50);

    const auto image = main.createComponentSnapshot(main.getLocalBounds());
    // The first zone (C, blue at alpha 0.4 over white) begins at the thumbnail's left edge;
    // at zoom 2 the view shows the first four chords.
    const auto firstZone = image.getPixelAt(23 + 30, 91 + 30);
    EXPECT_GT(firstZone.getBlue(), firstZone.getRed());
    EXPECT_GT(firstZone.getBlue(), firstZone.getGreen());
    // In integers, 554 / 2 * 2 / 4 * 2 is 276: the thumbnail's width split over the four chords in
    // view, times two chords. The extra 30 pixels land inside the third zone.
    const auto thirdZone = image.getPixelAt(23 + 554 / 2 * 2 / 4 * 2 + 30, 91 + 30); // G: more green than blue
    EXPECT_GT(thirdZone.getGreen(), thirdZone.getBlue());

    // When the environment variable is set, the snapshot is also saved as a PNG at that path,
    // relative to the working directory.
    if (auto* path = std::getenv("SDKDEMO_SCREENSHOT"))
    {
        juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(path));
        out.deleteFile();
        juce::FileOutputStream stream(out);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    }
}

// Upward zero crossings per second over samples [from, to) of channel 0.
double measureFrequency(const juce::AudioBuffer<float>& audio, int from, int to)
{
    int crossings = 0;
    int first = -1, last = -1;
    // Starts at 1 at the lowest, since each step compares sample i with sample i - 1.
    for (int i = juce::jmax(1, from); i < to; ++i)
        if (audio.getSample(0, i - 1) < 0.0f && audio.getSample(0, i) >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    // Counts whole cycles between the first and last crossing. For example, crossings at frames
    // 100, 200 and 300 give 2 cycles over 200 frames: 2 × 44100 / 200 = 441 Hz. Fewer than two
    // crossings give 0.
    return crossings > 1 ? (crossings - 1) * rate / (double) (last - first) : 0.0;
}

TEST_F(MainComponentTest, BeatsBarsAndTheInfoLineOfASong)
{
    main.process(writeChordSong(directory.getFile("song.wav")).getFullPathName());
    ASSERT_TRUE(main.getHasResult());
    const auto& zone = main.getThumbnail().getZone();
    // Beats every half second or so, over the whole song.
    EXPECT_GE(zone.getNumBeatMarks(), 10);
    EXPECT_LE(zone.getNumBeatMarks(), 20);
    const auto info = main.getInfoLine().getText();
    EXPECT_TRUE(info.contains(" BPM")) << info;
    EXPECT_TRUE(info.contains("A4 = ")) << info;
    EXPECT_TRUE(main.getInfoLine().isVisible());

    // A file without beats (a steady tone) gets neither marks nor the line.
    main.filesDropped({ writeTone("tone.wav", 3.0).getFullPathName() }, 0, 0);
    ASSERT_TRUE(main.getHasResult());
    EXPECT_EQ(zone.getNumBeatMarks(), 0);
    EXPECT_TRUE(main.getInfoLine().getText().isEmpty());
}

TEST_F(MainComponentTest, CurrentAndNextChordWhilePlayingFollowTheTransposition)
{
    main.process(writeChordSong(directory.getFile("song.wav")).getFullPathName());
    // The loaded song's chord changes; the checks below need at least three.
    const auto changes = main.getChordTimeline().getChanges();
    ASSERT_GE(changes.size(), 3u);
    auto& display = main.getChordNowDisplay();

    main.timerCallback();
    EXPECT_TRUE(display.getCurrentText().isEmpty()) << "nothing while stopped";

    main.switchPlayStop();
    // Midway between the second and third change, inside the second chord.
    const auto inSecond = (changes[1].seconds + changes[2].seconds) / 2.0;
    main.getTransportSource().setPosition(inSecond);
    main.timerCallback();
    // The song is C, F, Bb6, ...: in flats, as musicians write them.
    const auto name = [&](size_t i) { return main.chordName(changes[i].label); };
    EXPECT_EQ(changes[1].label, "F:min");
    EXPECT_EQ(display.getCurrentText(), "Fm");
    // The time left until the next change, printed with one decimal.
    const auto until = changes[2].seconds - main.getTransportSource().getCurrentPosition();
    EXPECT_EQ(display.getNextText(), "next Bb6 in " + juce::String(until, 1) + " s");

    // Up two semitones: the display, the zone labels and their colours move along.
    main.setTranspose(2);
    EXPECT_EQ(main.getTransposeSlider().getValue(), 2.0);
    EXPECT_EQ(display.getCurrentText(), "Gm");
    auto& thumbnail = main.getThumbnail();
    ASSERT_EQ(thumbnail.getNumOfCuepoints(), (int) changes.size());
    EXPECT_EQ(thumbnail.getZone().getLabelText(0), name(0));
    // The zone label differs from the untransposed name, so the labels really moved.
    EXPECT_NE(name(0), juce::String(mireo::MusicTheory::ChordSymbol::parse(changes[0].label)
                                        .name(ChordChart::Style::musician, ChordChart::Accidentals::flats)));
    // Transposing does not shift cue times.
    EXPECT_FLOAT_EQ(thumbnail.getCuepointPositionInSec(1), (float) changes[1].seconds) << "zones stay in song time";

    // The analysis view's names: Harte labels, spelled the same way.
    main.setNameStyle(ChordChart::Style::harte);
    // "F:min" moved up two semitones reads "G:min" in this style.
    EXPECT_EQ(display.getCurrentText(), "G:min");
    EXPECT_EQ(thumbnail.getZone().getLabelText(0), name(0));
    EXPECT_TRUE(name(0).contains(":"));
    main.setNameStyle(ChordChart::Style::musician);

    main.setTranspose(9);
    // A request for 9 is clamped to 6.
    EXPECT_EQ(main.getTranspose(), 6) << "at most six semitones";
    main.setTranspose(0);
    // Back at 0, the original name returns.
    EXPECT_EQ(display.getCurrentText(), "Fm");
    // Stops through the helper thread, since stopping waits for the audio thread.
    withAudioThread([&] { main.switchPlayStop(); });
}

TEST_F(MainComponentTest, ArrowKeysJumpBetweenChordChanges)
{
    main.process(writeChordSong(directory.getFile("song.wav")).getFullPathName());
    const auto changes = main.getChordTimeline().getChanges();
    ASSERT_GE(changes.size(), 3u);
    auto& transport = main.getTransportSource();
    const auto position = [&] { return transport.getCurrentPosition(); };

    // The key is taken (true) and the position moves to the next change without playback starting;
    // the tolerance is one frame.
    EXPECT_TRUE(main.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_NEAR(position(), changes[1].seconds, 1.0 / rate);
    EXPECT_TRUE(main.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_NEAR(position(), changes[2].seconds, 1.0 / rate);
    // Right at a change, "back" goes to the one before it.
    EXPECT_TRUE(main.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_NEAR(position(), changes[1].seconds, 1.0 / rate);

    // Past the last change there is nowhere further to go.
    transport.setPosition(changes.back().seconds + 0.01);
    main.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    // A right arrow past the last change leaves the position where it was.
    EXPECT_NEAR(position(), changes.back().seconds + 0.01, 1.0 / rate);
    EXPECT_FALSE(transport.isPlaying()) << "jumping does not start playback";
}

TEST_F(MainComponentTest, DraggedPassageLoopsUntilCleared)
{
    main.process(writeTone("two-seconds.wav", 2.0).getFullPathName());
    auto& zone = main.getThumbnail().getZone();
    auto& transport = main.getTransportSource();
    // Maps seconds to x across the zone, which spans the whole 2 s file.
    const auto xAt = [&](double seconds) { return (float) (seconds / 2.0 * zone.getWidth()); };

    // Press at 0.5 s (seeks and starts), drag to 1.0 s, release.
    clickThumbnailAt(xAt(0.5));
    zone.mouseDrag(TestMouseEvents::makeEvent(zone, { xAt(0.75), 50.0f }));
    // The second drag step reaches 1.0 s, where the button is then released.
    zone.mouseDrag(TestMouseEvents::makeEvent(zone, { xAt(1.0), 50.0f }));
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { xAt(1.0), 50.0f }));
    ASSERT_TRUE(transport.isPlaying());
    const auto loop = main.getLoop();
    EXPECT_NEAR(loop.getStart(), 0.5, 0.01);
    EXPECT_NEAR(loop.getEnd(), 1.0, 0.01);

    int wraps = 0;
    double last = transport.getCurrentPosition();
    // 500 blocks of 512 frames is about 5.8 s of audio, roughly 11 passes over the 0.5 s loop,
    // hence at least 10 wraps.
    for (int block = 0; block < 500; ++block)
    {
        pullBlock();
        const auto now = transport.getCurrentPosition();
        // A tiny margin below the start allows for floating-point rounding.
        ASSERT_GE(now, loop.getStart() - 1.0e-9);
        ASSERT_LT(now, loop.getEnd());
        // A position lower than the previous one marks a wrap back into the loop.
        if (now < last)
        {
            ++wraps;
            // Back to the start plus what was left of the block after the end.
            EXPECT_LT(now - loop.getStart(), 512.0 / rate);
        }
        last = now;
    }
    EXPECT_GE(wraps, 10);
    EXPECT_TRUE(transport.isPlaying());

    // Esc clears it: playback runs on to the end.
    EXPECT_TRUE(main.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Esc clears both the loop and the zone's selection.
    EXPECT_TRUE(main.getLoop().isEmpty());
    EXPECT_TRUE(zone.getSelection().isEmpty());
    EXPECT_TRUE(pullUntilStopped());
    EXPECT_TRUE(transport.hasStreamFinished());

    // A new loop, then a click outside it: cleared, and the click seeks.
    main.setLoop({ 0.25, 0.5 });
    EXPECT_FALSE(main.getLoop().isEmpty());
    // 1.5 s lies outside the loop from 0.25 to 0.5 s.
    clickThumbnailAt(xAt(1.5));
    // The release completes the press that clickThumbnailAt sent.
    zone.mouseUp(TestMouseEvents::makeEvent(zone, { xAt(1.5), 50.0f }));
    EXPECT_TRUE(main.getLoop().isEmpty());
    EXPECT_NEAR(transport.getCurrentPosition(), 1.5, 0.01);
    // Pauses through the helper thread, since pausing waits for the audio thread.
    withAudioThread([&] { main.switchPlayStop(); });
}

struct SpeedCase
{
    // Playback speed as a factor, where 0.5 plays at half speed.
    double speed;
    int semitones;
    // Expected length of the output, in seconds.
    double expectedSeconds;
    double expectedHz;
};

class PlaybackSpeedAndPitch : public MainComponentTest, public ::testing::WithParamInterface<SpeedCase>
{
};

TEST_P(PlaybackSpeedAndPitch, OutputLengthAndToneFrequency)
{
    const auto [speed, semitones, expectedSeconds, expectedHz] = GetParam();
    main.process(writeTone("ten-seconds.wav", 10.0).getFullPathName());
    // The playback source is pulled instead of the transport, so the speed and pitch changes reach
    // the output.
    auto& playback = main.getPlaybackSource();
    // Prepared by hand because the fixture's device is closed.
    playback.prepareToPlay(512, rate);
    main.setSpeed(speed);
    main.setTranspose(semitones);
    // The slider shows speed as a percentage: 0.75 reads 75.
    EXPECT_DOUBLE_EQ(main.getSpeedSlider().getValue(), speed * 100.0);

    // Room for the expected length plus 2 s; an output that runs too long stops at the buffer's
    // end and fails the length check.
    juce::AudioBuffer<float> output(2, (int) (rate * (expectedSeconds + 2.0)));
    int written = 0;
    main.switchPlayStop();
    // Each pass writes the next 512 frames at offset written; the loop ends when the transport
    // stops or the next block would not fit.
    while (main.getTransportSource().isPlaying() && written + 512 <= output.getNumSamples())
    {
        juce::AudioSourceChannelInfo info(&output, written, 512);
        playback.getNextAudioBlock(info);
        written += 512;
    }
    EXPECT_FALSE(main.getTransportSource().isPlaying());
    // A 2 % tolerance: for 13.333 s, about ±0.27 s.
    EXPECT_NEAR(written / rate, expectedSeconds, expectedSeconds * 0.02);
    // Song time: the transport went through the whole file once.
    EXPECT_TRUE(main.getTransportSource().hasStreamFinished());

    const auto middle = written / 2;
    // Measured over the two seconds around the middle of the output, away from its start and end.
    const auto hz = measureFrequency(output, middle - (int) rate, middle + (int) rate);
    EXPECT_NEAR(hz, expectedHz, expectedHz * 0.01);
    playback.releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaybackSpeedAndPitch,
                         ::testing::Values(SpeedCase { 0.5, 0, 20.0, 440.0 }, SpeedCase { 1.0, 2, 10.0, 493.88 },
                                           SpeedCase { 0.75, -3, 13.333, 370.0 }, SpeedCase { 1.0, 0, 10.0, 440.0 }),
                         [](const auto& paramInfo) {
                             const auto semitones = paramInfo.param.semitones;
                             // Names such as Speed75Down3; zero semitones reads as Up0.
                             return "Speed" + std::to_string((int) (paramInfo.param.speed * 100))
                                    + (semitones < 0 ? "Down" : "Up") + std::to_string(std::abs(semitones));
                         });

TEST_F(MainComponentTest, ChartBesideTheWaveformWhereThereIsRoom)
{
    main.process(writeChordSong(directory.getFile("song.wav")).getFullPathName());
    auto& chartView = main.getChartView();
    ASSERT_FALSE(main.getChordChart().getBars().empty());
    // Bar 0's text is the chart's name for the first chord of the first bar.
    EXPECT_EQ(chartView.barText(0),
              juce::String(main.getChordChart().name(main.getChordChart().getBars().front().chords.front())));

    // At the smallest size "both" leaves the waveform alone; the chart can replace it.
    EXPECT_EQ(main.getView(), MainComponent::View::both);
    EXPECT_TRUE(main.getThumbnail().isVisible());
    EXPECT_FALSE(main.isChartVisible());
    main.setView(MainComponent::View::chart);
    EXPECT_TRUE(main.isChartVisible());
    EXPECT_FALSE(main.getThumbnail().isVisible());
    // In chart view the chart takes exactly the thumbnail's bounds.
    EXPECT_EQ(text(chartView.getBounds()), text({ 23, 91, 554, 141 }));

    // A taller window shows both, one above the other.
    main.setView(MainComponent::View::both);
    main.setSize(1280, 720);
    EXPECT_TRUE(main.isChartVisible());
    EXPECT_TRUE(main.getThumbnail().isVisible());
    // Both views are shown without overlapping, and the chart is more than 200 pixels tall.
    EXPECT_FALSE(chartView.getBounds().intersects(main.getThumbnail().getBounds()));
    EXPECT_GT(chartView.getHeight(), 200);

    // The chart follows Key, the played bar and the loop; a click on a bar plays from there.
    const auto before = chartView.barText(1);
    main.setTranspose(3);
    // Transposing by 3 changes bar 1's text; returning to 0 restores it exactly.
    EXPECT_NE(chartView.barText(1), before);
    main.setTranspose(0);
    EXPECT_EQ(chartView.barText(1), before);
    const auto& bars = main.getChordChart().getBars();
    ASSERT_GE(bars.size(), 3u);
    auto* content = chartView.getViewedComponent();
    // The click goes to the viewport's content component, at the centre of bar 2.
    content->mouseDown(TestMouseEvents::makeEvent(*content, chartView.barBounds(2).getCentre().toFloat()));
    EXPECT_NEAR(main.getTransportSource().getCurrentPosition(), bars[2].startSeconds, 0.01);
    EXPECT_TRUE(main.getTransportSource().isPlaying());
    // One timer tick updates both the highlighted bar and the position readout.
    main.timerCallback();
    EXPECT_EQ(chartView.getHighlightedBar(), 2);
    EXPECT_TRUE(main.getPositionLabel().getText().contains("bar " + juce::String(bars[2].number) + ", beat 1"))
        << main.getPositionLabel().getText();
    withAudioThread([&] { main.switchPlayStop(); });
}

TEST_F(MainComponentTest, StopReturnsToTheLoopStartAndTheReadoutSaysWhere)
{
    main.process(writeChordSong(directory.getFile("song.wav")).getFullPathName());
    auto& transport = main.getTransportSource();
    // 65.26 s is 1 minute 5.26 s, shown to one decimal as 1:05.3; the song is 8 s long.
    EXPECT_TRUE(main.positionText(65.26).startsWith("1:05.3 / 0:08.0")) << main.positionText(65.26);
    EXPECT_TRUE(main.positionText(0.0).startsWith("0:00.0 / 0:08.0"));

    main.setLoop({ 2.0, 4.0 });
    main.switchPlayStop();
    main.getTransportSource().setPosition(3.0);
    pullBlock();
    // With a loop set, stopping returns to the loop's start at 2.0 s instead of 0.
    withAudioThread([&] { main.stopPlayback(); });
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_NEAR(transport.getCurrentPosition(), 2.0, 0.001);
    main.timerCallback();
    EXPECT_TRUE(main.getPositionLabel().getText().startsWith("0:02.0 / 0:08.0")) << main.getPositionLabel().getText();

    // Without a loop, stopping returns to 0.
    main.setLoop({});
    main.stopPlayback();
    EXPECT_EQ(transport.getCurrentPosition(), 0.0);
}

TEST_F(MainComponentTest, LayoutFromTheSmallestWindowToFullScreen)
{
    // The smallest size, a middle size and a full-screen size.
    for (const auto size : { juce::Point<int>(600, 300), juce::Point<int>(900, 500), juce::Point<int>(1920, 1080) })
    {
        SCOPED_TRACE(size.toString());
        main.setSize(size.x, size.y);
        std::vector<std::pair<const char*, juce::Rectangle<int>>> parts {
            { "chord", main.getChordNowDisplay().getBounds() },
            { "info", main.getInfoLine().getBounds() },
            { "speed", main.getSpeedSlider().getBounds() },
            { "transpose", main.getTransposeSlider().getBounds() },
            { "export", main.getExportButton().getBounds() },
            { "load", main.getLoadButton().getBounds() },
            { "play", main.getPlayButton().getBounds() },
            { "stop", main.getStopButton().getBounds() },
            { "view", main.getViewButton().getBounds() },
            { "position", main.getPositionLabel().getBounds() },
            { "maker logo", main.getMakerLogoBounds() },
            { "dictionary", main.getDictionaryBox().getBounds() },
            { "waveform frame", { 20, 88, size.x - 40, size.y - 153 } },
            { "product logo", { 20, 20, 48, 48 } },
            { "version", { 78, 16, 240, 24 } },
            { "about", { 78, 56, 440, 12 } },
        };
        // Each control inside the window, wide enough, over nothing else.
        for (size_t i = 0; i < 11; ++i)
        {
            const auto [name, bounds] = parts[i];
            EXPECT_TRUE(main.getLocalBounds().contains(bounds)) << name;
            // 52 is the width of the narrowest button, Stop.
            EXPECT_GE(bounds.getWidth(), 52) << name;
            for (size_t j = 0; j < parts.size(); ++j)
                if (j != i)
                {
                    EXPECT_FALSE(bounds.intersects(parts[j].second)) << name << " overlaps " << parts[j].first;
                }
        }
    }
    // Back at the smallest size the original layout is exactly as before.
    main.setSize(600, 300);
    // Growing and shrinking again leaves no trace in the layout.
    EXPECT_EQ(text(main.getThumbnail().getBounds()), text({ 23, 91, 554, 141 }));
    EXPECT_EQ(text(main.getDictionaryBox().getBounds()), text({ 324, 255, 156, 25 }));
}

TEST_F(MainComponentTest, ExportMatchesTheCommandLine)
{
    EXPECT_FALSE(main.getExportButton().isEnabled());
    const auto song = writeChordSong(directory.getFile("song.wav"));
    main.process(song.getFullPathName());
    ASSERT_TRUE(main.getExportButton().isEnabled());
    // Export fills the gap between Stop, which ends at 204, and View, which starts at 268, 4
    // pixels from each.
    EXPECT_EQ(text(main.getExportButton().getBounds()), text({ 208, 255, 56, 25 }));

    AnalyzerOptions options;
    FileAnalyzer::Result expected;
    juce::String reason;
    // The command-line analyser with default options gives the reference result.
    ASSERT_TRUE(FileAnalyzer(options).analyse(song.getFullPathName(), expected, reason)) << reason;
    // The zones show the chords that are exported: start, name and root (the zone's colour).
    const auto expectShown = [&](const ChordAnalysis& analysis) {
        const auto& shown = main.getChordTimeline().getChanges();
        ASSERT_EQ(shown.size(), analysis.chords.size());
        for (size_t i = 0; i < shown.size(); ++i)
        {
            // Times are compared exactly, not within a tolerance.
            EXPECT_EQ(shown[i].seconds, analysis.chords[i].startSeconds) << i;
            EXPECT_EQ(shown[i].label, analysis.chords[i].label) << i;
            EXPECT_EQ(shown[i].rootPitchClass, analysis.chords[i].rootPitchClass) << i;
        }
    };
    expectShown(expected.analysis);

    const auto lab = directory.getFile("out.lab");
    ASSERT_TRUE(main.exportTo(lab));
    // The exported file must match the writer's output for the same analysis character for
    // character.
    EXPECT_EQ(lab.loadFileAsString(), ResultWriter::toLab(expected.analysis));
    const auto json = directory.getFile("out.json");
    ASSERT_TRUE(main.exportTo(json));
    EXPECT_EQ(json.loadFileAsString(), ResultWriter::toJson(expected.analysis, song.getFullPathName(), false));

    // After re-decoding with the other dictionary the export follows what is shown.
    main.getDictionaryBox().setSelectedId(2, juce::sendNotificationSync);
    options.settings.decode.extendedDictionary = false;
    ASSERT_TRUE(FileAnalyzer(options).analyse(song.getFullPathName(), expected, reason)) << reason;
    ASSERT_TRUE(main.exportTo(lab));
    EXPECT_EQ(lab.loadFileAsString(), ResultWriter::toLab(expected.analysis));
    expectShown(expected.analysis);

    // A failed write says so.
    EXPECT_FALSE(main.exportTo(song.getChildFile("inside-a-file.lab")));
    ASSERT_NE(findAlert(), nullptr);
    EXPECT_TRUE(findAlert()->getDescription().contains("inside-a-file.lab"));
}
}
