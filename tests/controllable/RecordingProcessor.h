/*
 * Provides a minimal JUCE audio processor with three float host parameters, each ranging over 0..1
 * and starting at 0. It listens to itself, so every value change and every gesture begin or end on
 * a parameter is appended as text to events, letting a test compare the exact sequence. Its other
 * processor overrides do nothing or return fixed answers.
 */
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace AudioStageTest
{
// A processor with a few host parameters that records what reaches them.
struct RecordingProcessor : juce::AudioProcessor, juce::AudioProcessorListener
{
    RecordingProcessor()
    {
        for (int index = 0; index < 3; ++index)
            addParameter(
                new juce::AudioParameterFloat(juce::ParameterID("p" + juce::String(index), 1), "p", 0.0f, 1.0f, 0.0f));
        // The processor registers as its own listener here; the destructor removes it again.
        addListener(this);
    }
    ~RecordingProcessor() override { removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        // The value is written with three decimals, so 0.5 on parameter 1 records "set 1 0.500".
        events.add("set " + juce::String(index) + " " + juce::String(value, 3));
    }
    void audioProcessorChanged(juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.add("begin " + juce::String(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.add("end " + juce::String(index));
    }

    const juce::String getName() const override { return "recording"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::StringArray events;
};
}
