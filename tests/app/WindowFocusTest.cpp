#include "app/MainAppWindow.h"
#include "app/MainComponent.h"
#include "support/TestAudioFiles.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// Space works from the start, without a click into the window first, and after opening a file.
// Its own executable, run while no other test runs: the display has one keyboard focus, and
// another test's window would take it.
TEST(MainAppWindow, TheKeysAreTheWindowsFromTheStart)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("tune.wav");
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(2, 44100, 44100.0, 440.0, 0.5f), 44100.0));
    MainAppWindow window;
    auto* main = dynamic_cast<MainComponent*>(window.getContentComponent());
    ASSERT_NE(main, nullptr);
    window.toFront(true);
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return main->hasKeyboardFocus(false); }, 3000));
    main->process(file.getFullPathName());
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return main->hasKeyboardFocus(false); }, 3000));
    // Clicked controls do not keep the focus.
    EXPECT_FALSE(main->getPlayButton().getWantsKeyboardFocus());
    EXPECT_FALSE(main->getThumbnail().getWantsKeyboardFocus());
    EXPECT_FALSE(main->getThumbnail().getZone().getWantsKeyboardFocus());
    EXPECT_FALSE(main->getDictionaryBox().getWantsKeyboardFocus());
}
}
