#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/audio/PositionableAudioProxy.h"
#include "controllable/audio/PositionableAudioSourceProvider.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/handle/IntParamDefHandle.h"
#include "controllable/handle/StringParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/SampleRateProvider.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>

namespace tezControllableAudio
{
// Streams the audio file named by its parameter "audioFileName" (WAV, AIFF,
// MP3 and the other basic JUCE formats); setting the name opens the file in
// the setting thread. Publishes "totalLength", "nextReadPosition" (samples)
// and "nextReadSeconds" (the same position as time text). A name that
// cannot be opened (missing, unreadable, no channels, a length its file
// cannot hold, frames too large for the WAV/AIFF readers, a channel count
// beyond the int range, a sample rate outside
// 0..maxSampleRate) leaves no file: 0 channels, silence, and the name reset
// to empty. A file may be opened on one thread while another pulls.
class StreamingFileAudioSource : public tezControllableLib::BasicControllable,
                                 public PositionableAudioSourceProvider,
                                 public tezControllableAPI::ParameterChangeListener,
                                 public tezControllableLib::SampleRateProvider
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StreamingFileAudioSource>;

    StreamingFileAudioSource();
    ~StreamingFileAudioSource() override;

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override;

    // Null when no registered format reads the file or the reader is not
    // usable; otherwise the new source owns its reader and *rate is set.
    juce::AudioFormatReaderSource* createReaderSource(juce::File file, double* rate);

    juce::PositionableAudioSource* getPositionableAudioSource() override { return &positionableSource; }
    bool isControllable() override { return true; }
    tezControllableAPI::Controllable* getControllable() override { return this; }
    void addedToChain(AudioSourceChain* newChain, AudioSourceProvider*) override { chain = newChain; }

    double getSampleRate() const override { return sampleRate.load(); }
    int getNumChannels() const { return numChannels.load(); }
    // The open file's length in samples, 64-bit ("totalLength" shows it
    // clamped to the int range); 0 without a file.
    juce::int64 getTotalLengthInSamples() const { return totalLengthInSamples.load(); }

    tezControllableAPI::Parameter::Ptr getFileName() { return audioFileName.getParameter(); }
    tezControllableAPI::Parameter::Ptr getNextReadPosition() { return nextReadPosition.getParameter(); }
    tezControllableAPI::Parameter::Ptr getTotalLength() { return totalLength.getParameter(); }

    // Blocks the reader source is prepared for when a file opens.
    static constexpr int readerBlockSize = 8192;
    // Highest sample rate accepted, in Hz. A header claiming more is damaged;
    // taken at its word it would overflow the int sizes derived from the rate
    // and make playback read millions of samples per block.
    static constexpr double maxSampleRate = 768000.0;

private:
    void closeFile();
    void setTotalLength(juce::int64 samples);

    PositionableAudioProxy<juce::AudioFormatReaderSource> positionableSource;
    tezControllableHandle::StringParamDefHandle audioFileName;
    tezControllableHandle::IntParamDefHandle nextReadPosition;
    tezControllableHandle::FloatParamDefHandle nextReadSeconds;
    tezControllableHandle::IntParamDefHandle totalLength;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<juce::int64> totalLengthInSamples { 0 };
    AudioSourceChain* chain = nullptr;
};
}
