// The program, as a JUCE application, installs an X error handler that ignores
// errors (some window manager hints fail on a bare X server such as xvfb). A test
// executable is no JUCE application, so Xlib's default handler would end the whole
// run on the first such error, e.g. when an alert window opens. Install the same
// tolerant handler for this test executable.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
int ignoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

class IgnoreXErrorsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
            juce::X11Symbols::getInstance()->xSetErrorHandler(ignoreXError);
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new IgnoreXErrorsEnvironment);
}
