#pragma once
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/audio/MetronomeClickEvent.h"
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace tezControllableAudio
{
// A chained stage that mixes a 40-sample click (a square wave of period 20,
// starting low) into its input from the exact sample at which its click
// event fires, scaled by "metronomeClickGain". "metronomeClickTrigger" is
// true while a click plays. The block callback reads both raw, without locks.
class MetronomeAudioSource : public ChainableAudioSourceProvider,
                             public juce::AudioSource,
                             public tezControllableLib::BasicControllable
{
public:
    static constexpr int clickLength = 40;

    // Takes ownership of the provider (through the click event).
    explicit MetronomeAudioSource(MetronomeTimingProvider* provider);

    juce::AudioSource* getAudioSource() override { return this; }
    bool isControllable() override { return true; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    // Puts the click event into the chain's queue (again on every call).
    void onInputChanged(AudioSourceChain* changedChain, AudioSourceProvider* oldInput,
                        AudioSourceProvider* newInput) override;

    // Aligns the click event with the provider.
    void prepareToPlay(int, double) override;
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    MetronomeClickEvent* getClickEvent() const { return clickEvent.get(); }

private:
    tezControllableHandle::BoolParamDefHandle clickTrigger;
    tezControllableHandle::FloatParamDefHandle clickGain;
    juce::ReferenceCountedObjectPtr<MetronomeClickEvent> clickEvent;
    juce::AudioBuffer<float> clickBuffer { 1, clickLength };
    int clickPosition = 0;
};
}
