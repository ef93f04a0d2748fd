/*
 * Builds the window centred at half the primary display's width and a third of its height. It
 * makes a MainComponent its owned content and takes its name from it. The close button goes to the
 * running application and the command-line arguments go to the content.
 */
#include "app/MainAppWindow.h"

#include "app/MainComponent.h"

MainAppWindow::MainAppWindow()
    : juce::DocumentWindow("SDK Demo", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    centreWithSize(userArea.getWidth() / 2, userArea.getHeight() / 3);
    setVisible(true);
    setResizeLimits(600, 300, 10000, 10000);
    setResizable(true, true);
    setUsingNativeTitleBar(true);

    auto component = std::make_unique<MainComponent>();
    title = component->getAppNameVersion();
    setName(title);
    // The content fills the window; the window keeps its size.
    setContentOwned(component.release(), false);
    // The content takes the focus so its keys work from the start.
    if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

void MainAppWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void MainAppWindow::openFromCommandLine(const juce::StringArray& arguments)
{
    // A content that is not a MainComponent leaves the arguments unused.
    if (auto* main = dynamic_cast<MainComponent*>(getContentComponent()))
        main->openFromCommandLine(arguments);
}
