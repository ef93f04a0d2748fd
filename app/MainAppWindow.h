#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The program's only window: resizable down to 600 x 300, owning its MainComponent.
class MainAppWindow : public juce::DocumentWindow
{
public:
    MainAppWindow();

    // Asks the running application to quit.
    void closeButtonPressed() override;
    // Opens the file named among the program's arguments, if any, once the window shows.
    void openFromCommandLine(const juce::StringArray& arguments);
    juce::String getAppNameVersion() const { return "SDK Demo"; }

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainAppWindow)
};
