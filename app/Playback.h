#pragma once
#include "app/LoopingAudioSource.h"
#include "app/PlaybackTransport.h"
#include "app/ReadAheadAudioSource.h"
#include "app/TimePitchAudioSource.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <memory>

// The playback of one audio file, from the file to the output device: the file read ahead
// on its own thread -> the loop -> the transport (play, pause, seek, the file's rate to the
// device's) -> speed and transposition -> the device. Opening a file replaces the last one;
// the chain is taken apart in an order that never leaves the device thread reading a
// source that is gone. Needs no window: without a device (Output::none) whoever calls
// getOutput()'s getNextAudioBlock, or the device callback, plays it.
//
// Threads: everything but the device callback on the message thread. The device thread
// takes no lock and allocates nothing (see ReadAheadAudioSource, PlaybackTransport and
// TimePitchAudioSource).
class Playback : private juce::AudioIODeviceCallback
{
public:
    enum class Output
    {
        defaultDevice, // the system's default output; silent when there is none
        none           // no device opened; one set on getDeviceManager() later plays
    };

    explicit Playback(Output output = Output::defaultDevice);
    ~Playback() override;

    // Opens `file` in place of the current one, stopped at its start with the loop
    // cleared. False (and nothing open) when it cannot be read.
    bool open(const juce::File& file);
    // Stops and lets go of the file.
    void close();
    bool hasFile() const { return fileSource != nullptr; }
    double getSampleRate() const { return fileRate; }
    juce::int64 getLengthInSamples() const { return fileSource != nullptr ? fileSource->getTotalLength() : 0; }
    double getLengthInSeconds() const;

    // Plays on from where it is (from the start after the end).
    void play();
    // Holds the position.
    void pause();
    // Pauses, and returns to the loop's start or else the song's.
    void stop();
    bool isPlaying() const { return transport.isPlaying(); }
    // True once playback reached the end (until the next seek or start).
    bool hasFinished() const { return transport.hasStreamFinished(); }
    void setPosition(double seconds) { transport.setPosition(seconds); }
    double getPosition() const { return transport.getCurrentPosition(); }

    // The loop in song seconds; an empty range clears it. Without a file nothing is kept.
    void setLoop(juce::Range<double> seconds);
    juce::Range<double> getLoop() const;
    // Clamped to TimePitchAudioSource's ranges; both kept across files.
    void setSpeed(double speed) { timePitch.setSpeed(speed); }
    double getSpeed() const { return timePitch.getSpeed(); }
    void setSemitones(int semitones) { timePitch.setSemitones(semitones); }
    int getSemitones() const { return timePitch.getSemitones(); }

    // Start, stop and the end of the stream are announced here, on the message thread.
    PlaybackTransport& getTransport() { return transport; }
    // What the device plays.
    juce::AudioSource& getOutput() { return timePitch; }
    // What the device calls; for tests that stand in for a device.
    juce::AudioIODeviceCallback& getDeviceCallback() { return *this; }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    // The file's source, while one is open (its underrun count, for tests).
    const ReadAheadAudioSource* getFileSource() const { return fileSource.get(); }

private:
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    // Declared in the order they are made; the destructor takes the device away first.
    juce::AudioDeviceManager deviceManager;
    juce::AudioFormatManager formats;
    PlaybackTransport transport;
    TimePitchAudioSource timePitch { transport };
    std::unique_ptr<ReadAheadAudioSource> fileSource;
    std::unique_ptr<LoopingAudioSource> loopingSource;
    double fileRate = 0.0;
    // A device is running: the file source must not wait for its reading thread.
    std::atomic<bool> deviceRunning { false };
    // The device callback is between prepare and release.
    std::atomic<bool> prepared { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Playback)
};
