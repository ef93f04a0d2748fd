#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// Passes a positionable source on and, while a loop is set, jumps back to the loop's start
// whenever reading crosses its end. The loop is set on the message thread and read on the
// audio thread through atomics; nothing here allocates or locks while playing.
class LoopingAudioSource : public juce::PositionableAudioSource
{
public:
    // `input` is not owned and must outlive this source.
    explicit LoopingAudioSource(juce::PositionableAudioSource& input);

    // Samples [start, end) of the input; an empty range clears the loop.
    void setLoopRange(juce::Range<juce::int64> samples);
    juce::Range<juce::int64> getLoopRange() const;

    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping(bool shouldLoop) override;

private:
    juce::PositionableAudioSource& input;
    std::atomic<juce::int64> loopStart { 0 };
    std::atomic<juce::int64> loopEnd { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoopingAudioSource)
};
