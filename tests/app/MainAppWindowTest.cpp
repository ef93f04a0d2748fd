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
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(1, 4410, 44100.0, 440.0, 0.5f),
                                               44100.0));
    MainAppWindow window;
    EXPECT_EQ(window.getName(), "LUMO 1.0");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isResizable());

    auto* main = dynamic_cast<MainComponent*>(window.getContentComponent());
    ASSERT_NE(main, nullptr);
    main->process(file.getFullPathName());
    EXPECT_EQ(window.getName(), "LUMO 1.0 - song.wav");

    main->displayAlertAndReset("Sorry, no audio data found in file.");
    EXPECT_EQ(window.getName(), "LUMO 1.0");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    TestMessageLoop::pump(20);
}
}
