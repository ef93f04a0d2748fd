/*
 * Checks the top-level window: its minimum size, and how the content component is kept at that
 * size. It also checks a title that gains the opened file's name and loses it after an error.
 * Command-line opening is covered too: arguments to skip, names relative to the working directory,
 * and files that cannot be read. Tests that raise an alert cancel every modal component and pump
 * messages before the window goes out of scope.
 */
#include "app/MainAppWindow.h"
#include "app/MainComponent.h"
#include "support/TestAudioFiles.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
TEST(MainAppWindow, CannotBeMadeSmallerThan600By300)
{
    MainAppWindow window;
    auto* constrainer = window.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 600);
    EXPECT_EQ(constrainer->getMinimumHeight(), 300);

    // A request for 200 by 100 is raised to the 600 by 300 minimum, and the content follows the
    // window to the same size.
    window.setBoundsConstrained({ 10, 10, 200, 100 });
    EXPECT_EQ(window.getWidth(), 600);
    EXPECT_EQ(window.getHeight(), 300);
    auto* content = window.getContentComponent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getBounds().getWidth(), 600);
    EXPECT_EQ(content->getBounds().getHeight(), 300);
}

TEST(MainAppWindow, TitleFollowsTheOpenedFile)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("song.wav");
    // One channel of 4410 frames at 44100 Hz is a tenth of a second of sine, enough to open.
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(1, 4410, 44100.0, 440.0, 0.5f), 44100.0));
    MainAppWindow window;
    EXPECT_EQ(window.getName(), "LUMO 1.0");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isResizable());

    auto* main = dynamic_cast<MainComponent*>(window.getContentComponent());
    ASSERT_NE(main, nullptr);
    main->process(file.getFullPathName());
    // After loading, the title is the bare name and version followed by " - " and the file name
    // without its folder.
    EXPECT_EQ(window.getName(), "LUMO 1.0 - song.wav");

    main->displayAlertAndReset("Sorry, no audio data found in file.");
    EXPECT_EQ(window.getName(), "LUMO 1.0");
    // Closes the alert the reset raised and lets its messages run while the window still exists.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    TestMessageLoop::pump(20);
}

TEST(MainAppWindow, OpensTheFileNamedOnTheCommandLine)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("tune.wav");
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(2, 44100, 44100.0, 440.0, 0.5f), 44100.0));
    MainAppWindow window;
    auto* main = dynamic_cast<MainComponent*>(window.getContentComponent());
    ASSERT_NE(main, nullptr);

    // Options are not files; no file name leaves the window empty.
    window.openFromCommandLine({ "--verbose" });
    EXPECT_FALSE(main->getHasResult());
    EXPECT_EQ(window.getName(), "LUMO 1.0");

    // A name relative to the working folder, as a shell passes it.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The name below is relative, so the working directory is switched to the test folder and put
    // back at once, leaving later tests unaffected.
    ASSERT_TRUE(directory.getDirectory().setAsCurrentWorkingDirectory());
    // With "-x" in front, the file name is still found and opened.
    window.openFromCommandLine({ "-x", "tune.wav" });
    previous.setAsCurrentWorkingDirectory();
    EXPECT_TRUE(main->getHasResult());
    EXPECT_EQ(window.getName(), "LUMO 1.0 - tune.wav");
    EXPECT_TRUE(main->getPlayButton().isEnabled());
    // Two channels of 44100 frames at 44100 Hz last exactly one second.
    EXPECT_DOUBLE_EQ(main->getThumbnail().getLengthSeconds(), 1.0);
}

TEST(MainAppWindow, UnreadableCommandLineFileGivesTheAlertAndAnEmptyDisplay)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto notAudio = directory.getFile("notes.mp3");
    // Text under an audio extension, and a name that does not exist, must both end in the same
    // alert and an empty display.
    ASSERT_TRUE(notAudio.replaceWithText("not a song"));
    for (const auto& name : { notAudio.getFullPathName(), directory.getFile("missing.wav").getFullPathName() })
    {
        SCOPED_TRACE(name);
        MainAppWindow window;
        auto* main = dynamic_cast<MainComponent*>(window.getContentComponent());
        ASSERT_NE(main, nullptr);
        window.openFromCommandLine({ name });

        juce::AlertWindow* alert = nullptr;
        auto* modal = juce::ModalComponentManager::getInstance();
        // Scans every modal component and keeps the last AlertWindow found, since other modal
        // components may be open too.
        for (int i = 0; i < modal->getNumModalComponents(); ++i)
            if (auto* found = dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(i)))
                alert = found;
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getDescription(), "Error. Sorry, no audio data found in file.");
        EXPECT_FALSE(main->getHasResult());
        EXPECT_FALSE(main->getPlayButton().isEnabled());
        EXPECT_TRUE(main->getThumbnail().getMessageLabel().isVisible());
        EXPECT_EQ(main->getThumbnail().getNumOfCuepoints(), 0);
        // Each pass cancels its alert before the next window opens, so the scan never finds a
        // stale one.
        modal->cancelAllModalComponents();
        TestMessageLoop::pump(20);
    }
}
}
