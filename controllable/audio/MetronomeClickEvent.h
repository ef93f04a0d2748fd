#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/audio/AbstractAudioEvent.h"
#include "controllable/audio/MetronomeTimingProvider.h"
#include "controllable/lib/BoolShortcutValue.h"
#include <memory>

namespace tezControllableAudio
{
// Fires at each click time: switches the metronome's trigger on and moves
// itself to the next time its provider gives. Runs on the chain's thread;
// rescheduling takes the queue's lock.
class MetronomeClickEvent : public AbstractAudioEvent, public tezControllableAPI::ParameterChangeListener
{
public:
    // Takes ownership of the provider.
    MetronomeClickEvent(MetronomeTimingProvider* provider, tezControllableAPI::Parameter::Ptr trigger);

    void onTriggered() override;
    // Asks the provider for the next time after the present one.
    void updateNextClickTime();
    // An owner of timing parameters may register the event on them.
    void changeListenerCallback(tezControllableAPI::Parameter::Ptr) override { updateNextClickTime(); }
    juce::String getDebugInfo() override { return "MetronomeEvent @ " + juce::String(getTime()); }

private:
    std::unique_ptr<MetronomeTimingProvider> timingProvider;
    tezControllableLib::BoolShortcutValue clickTrigger;
};
}
