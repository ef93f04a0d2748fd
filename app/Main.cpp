#include "app/MainAppWindow.h"
#include "controllable/api/ParameterType.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class sdkDemoApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "SDK Demo"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        // Parameter changes made off the message thread reach their listeners through
        // these timers; they run before any window exists.
        tezControllableAPI::ParameterType::initTimersForAllTypes();
        mainWindow = std::make_unique<MainAppWindow>();
        // After the window is on screen, so the analysis' progress and any alert show over it.
        juce::MessageManager::callAsync([this, arguments = getCommandLineParameterArray()] {
            if (mainWindow != nullptr)
                mainWindow->openFromCommandLine(arguments);
        });
    }

    void shutdown() override
    {
        tezControllableAPI::ParameterType::stopTimersForAllTypes();
        mainWindow = nullptr;
    }

    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<MainAppWindow> mainWindow;
};

START_JUCE_APPLICATION(sdkDemoApplication)
