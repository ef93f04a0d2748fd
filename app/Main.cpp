#include <juce_gui_basics/juce_gui_basics.h>

class sdkDemoApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "SDK Demo"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String&) override {}
    void shutdown() override {}
};

START_JUCE_APPLICATION(sdkDemoApplication)
