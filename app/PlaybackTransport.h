#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>

// Plays a positionable source: start, stop, seek and the play position, with the source's
// sample rate converted to the device's. Everything the message thread asks of the audio
// thread goes through atomics, so getNextAudioBlock takes no lock and allocates nothing;
// only setSource waits (on the message thread) until the audio thread has left the old
// source. Starting and stopping fade over one block. Change messages (started, stopped,
// the end of the stream reached) are sent on the message thread; the end is noticed by a
// 20 ms timer. Message thread for everything but getNextAudioBlock.
class PlaybackTransport : public juce::PositionableAudioSource, public juce::ChangeBroadcaster, private juce::Timer
{
public:
    PlaybackTransport();
    ~PlaybackTransport() override;

    // `source` (not owned; null: none) at `sourceSampleRate` (0: the device's). The two
    // middle arguments are there for the toolkit's transport's signature and unused.
    void setSource(juce::PositionableAudioSource* source, int readAheadSize = 0,
                   juce::TimeSliceThread* thread = nullptr, double sourceSampleRate = 0.0, int maxChannels = 2);

    void start();
    void stop();
    bool isPlaying() const { return playing.load(); }
    // True once playback has reached the end of the source (until the next seek or start).
    bool hasStreamFinished() const { return finished.load(); }
    void setPosition(double seconds);
    double getCurrentPosition() const;
    double getLengthInSeconds() const;

    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    // In the source's samples.
    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping(bool) override {}

private:
    static constexpr int maxChannels = 2;
    void timerCallback() override;
    // Audio thread: fills `info` from the source at the device's rate while playing.
    void render(juce::PositionableAudioSource& from, const juce::AudioSourceChannelInfo& info);
    double ratio() const; // source samples per device sample

    std::atomic<juce::PositionableAudioSource*> source { nullptr };
    std::atomic<bool> audioThreadInside { false };
    std::atomic<bool> playing { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> finishedUnannounced { false };
    std::atomic<juce::int64> seekRequest { -1 }; // source samples; -1: none
    std::atomic<bool> resetRequest { false };
    std::atomic<juce::int64> position { 0 }; // source samples, as last played
    std::atomic<double> sourceRate { 0.0 };
    double deviceRate = 0.0;
    int blockSize = 512;
    bool prepared = false;

    // Audio thread only.
    juce::AudioBuffer<float> sourceBuffer; // read from the source, not yet resampled
    juce::AudioBuffer<float> scratch;      // a channel the device does not have
    int numPending = 0;
    juce::LagrangeInterpolator interpolators[maxChannels];
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaybackTransport)
};
