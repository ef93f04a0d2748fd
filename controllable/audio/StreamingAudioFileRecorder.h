#pragma once
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/handle/StringParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace tezControllableAudio
{
// A chained stage that passes its input through unchanged and records it as
// a WAV file named by "outputFileName" (absolute, or relative to the working
// directory; used exactly as given). Recording starts in prepareToPlay and
// ends in releaseResources: the audio goes to a temporary file beside the
// target that is renamed into place when recording stops. An existing file
// is replaced only while "replaceExistingFile" is true; otherwise nothing is
// recorded. The block callback only copies into a lock-free FIFO; a
// background thread writes the file.
class StreamingAudioFileRecorder : public ChainableAudioSourceProvider,
                                   public tezControllableLib::BasicControllable,
                                   public juce::AudioSource
{
public:
    explicit StreamingAudioFileRecorder(int bitsPerSample);
    ~StreamingAudioFileRecorder() override;

    juce::AudioSource* getAudioSource() override { return this; }
    bool isControllable() override { return true; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    void onInputChanged(AudioSourceChain*, AudioSourceProvider*, AudioSourceProvider*) override {}

    // Channel count of the next file (2 by default).
    void setNumChannels(int channels) { numChannels = channels; }

    // Starts a new file (completing one still open); nothing with an empty name.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    // Completes the file and moves it into place.
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    bool isRecording() const { return threadedWriter != nullptr; }
    // The file the current or last recording goes to.
    juce::File getTargetFile() const { return targetFile; }

    // Channels beyond this are not recorded.
    static constexpr int maxChannels = 64;

private:
    void finishRecording();

    tezControllableHandle::StringParamDefHandle outputFileName;
    tezControllableHandle::BoolParamDefHandle replaceExistingFile;
    int numChannels = 2;
    int bitsPerSample;
    juce::File targetFile;
    std::unique_ptr<juce::TemporaryFile> temporaryFile;
    juce::TimeSliceThread writerThread { "StreamingAudioFileRecorder" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    std::vector<float> silence;
};
}
