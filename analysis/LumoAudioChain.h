#pragma once
#include "analysis/CtezJSonicLumoSource.h"
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/audio/StreamingFileAudioSource.h"

#include <memory>

// The analysis chain of one audio file: a file streaming source as root and the analysis
// source as the only further stage. Pulling the chain reads the file and feeds every block
// to both engines; releaseResources() finishes them.
//
// Threads: built and given its file on the message thread, pulled by one analysis thread,
// read and re-decoded on the message thread after that thread has ended.
class LumoAudioChain : public tezControllableAudio::AudioSourceChain
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LumoAudioChain>;

    LumoAudioChain();
    // Finishes the engines if they are still held, then deletes both stages.
    ~LumoAudioChain() override;

    // Opens the file (sets the file source's "audioFileName").
    void setFilename(const juce::String& fileName);
    void setNumChannels(int numChannels);

    // Length of the open file in samples; 0 without a file.
    juce::int64 getTotalLength();
    double getSampleRate();
    // Channels of the open file; 0 when no file could be opened.
    int getNumChannels();

    int getNumberOfChords();
    LumoGlobals::Chord getChord(int i);
    // The chord sequence of the last analysis or re-decoding; null before one finished.
    LumoResultIf* getChordResult();
    int reProcess(LumoIf::ChordDictionaryType type);

    CtezJSonicLumoSource& getAnalysisSource() { return *analysisSource; }

private:
    std::unique_ptr<CtezJSonicLumoSource> analysisSource;
    juce::ReferenceCountedObjectPtr<tezControllableAudio::StreamingFileAudioSource> fileSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LumoAudioChain)
};
