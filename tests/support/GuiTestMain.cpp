// Test main for anything that touches JUCE: the message manager exists for the
// whole run and tests may pump its loop with TestMessageLoop::pump().
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

int main(int argc, char** argv)
{
    // JUCE opens the X libraries at run time and closes them at shutdown, so the caches Xlib
    // keeps for the process were reported as leaks in an unknown module, which no
    // suppression can match; kept loaded until exit, they are Xlib's and suppressed.
    for (const char* library : { "libX11.so.6", "libXext.so.6" })
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
