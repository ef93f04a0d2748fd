// Pictures of the window for the documentation: one song analysed, playing, looped,
// slowed down and transposed, at the smallest size and full screen. Not a test: run it
// through scripts/take-screenshots.sh (a display is needed, Xvfb will do).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/MainAppWindow.h"
#include "app/MainComponent.h"
#include "controllable/api/ParameterType.h"

#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// As the program does: some window manager hints fail on a bare X server.
int ignoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool save(juce::Component& component, const juce::File& file)
{
    const auto image = component.createComponentSnapshot(component.getLocalBounds());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    const bool written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << std::endl;
    return written;
}

// Plays from `seconds` without a device (the transport only moves when pulled), and lets
// the display's timers show the cursor and the chord display.
void showPlayingAt(MainComponent& main, double seconds)
{
    auto& transport = main.getTransportSource();
    transport.prepareToPlay(512, 44100.0);
    transport.setPosition(seconds);
    transport.start();
    main.timerCallback();
    // Shows the passage a little before the cursor.
    auto& thumbnail = main.getThumbnail();
    thumbnail.setViewShouldFollowCursor(true);
    thumbnail.timerCallback();
    thumbnail.setViewPosition(juce::jmax(0, thumbnail.getViewPositionX() - thumbnail.getWidth() / 8), 0);
    thumbnail.getZone().replaceDescription(thumbnail.getViewPositionX());
    pump(200);
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: window-screenshots SONG OUTPUT_FOLDER [SECONDS]" << std::endl;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        juce::X11Symbols::getInstance()->xSetErrorHandler(ignoreXError);
    tezControllableAPI::ParameterType::initTimersForAllTypes();
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    output.createDirectory();
    const double at = argc > 3 ? juce::String(argv[3]).getDoubleValue() : 12.0;
    bool ok = true;
    {
        MainAppWindow window;
        auto& main = *dynamic_cast<MainComponent*>(window.getContentComponent());
        main.getDeviceManager().closeAudioDevice();
        window.setSize(1000, 420);
        window.openFromCommandLine({ argv[1] });
        pump(300);
        if (! main.getHasResult())
        {
            std::cerr << "the song could not be analysed" << std::endl;
            return 1;
        }
        auto& thumbnail = main.getThumbnail();
        // The waveform loads in the background (a few minutes for a file of hours).
        for (int i = 0; i < 6000 && ! thumbnail.getZone().isWaveformFullyLoaded(); ++i)
            pump(50);

        // Beats and bars: zoomed in so that each beat has room.
        thumbnail.getZone().changeZoom(5.0f);
        showPlayingAt(main, at);
        ok &= save(main, output.getChildFile("window-beats-and-next-chord.png"));

        // A looped passage of two bars, slowed to 75 % and transposed up two semitones.
        thumbnail.getZone().changeZoom(-0.6f);
        main.setLoop({ at, at + 4.3 });
        main.setSpeed(0.75);
        main.setTranspose(2);
        showPlayingAt(main, at + 0.5);
        ok &= save(main, output.getChildFile("window-loop-slower-transposed.png"));
        main.setTranspose(0);
        main.setSpeed(1.0);
        main.setLoop({});

        // The smallest window (the waveform, then the chart in its place), 1280 x 720 and a
        // full screen with the chart below the waveform; at the zoom a file opens with.
        main.getTransportSource().stop();
        main.timerCallback();
        auto& zone = thumbnail.getZone();
        zone.changeZoom(2.0f / zone.getZoomFactor() - 1.0f);
        window.setSize(600, 300);
        showPlayingAt(main, at);
        ok &= save(main, output.getChildFile("window-smallest.png"));
        main.setView(MainComponent::View::chart);
        showPlayingAt(main, at);
        ok &= save(main, output.getChildFile("window-smallest-chart.png"));
        main.setView(MainComponent::View::both);
        window.setSize(1280, 720);
        showPlayingAt(main, at);
        ok &= save(main, output.getChildFile("window-1280x720.png"));
        window.setSize(1920, 1080);
        showPlayingAt(main, at);
        ok &= save(main, output.getChildFile("window-full-screen.png"));
        main.getTransportSource().stop();
        main.getTransportSource().releaseResources();
    }
    tezControllableAPI::ParameterType::stopTimersForAllTypes();
    return ok ? 0 : 1;
}
