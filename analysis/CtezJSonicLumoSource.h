#pragma once
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/CkaDENZ_If.h"
#include "chord_engine/LumoGlobals.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "core/AnalysisCore.h"
#include "core/AnalysisCoreEngines.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The analysis stage of an analysis chain: every block it sees goes to the chord engine
// and the beat engine; releaseResources() finishes both, hands the beats to the chord
// engine and collects the chord sequence. With allowReprocess the engines are kept so that
// reProcess() can decode again with another dictionary without the audio. The engines
// are driven by an AnalysisCore, the one place of their calling order.
//
// Threads: prepareToPlay, getNextAudioBlock and releaseResources run on the one thread
// that pulls the chain (the analysis thread); everything else is called on another thread
// only after that one has finished. Nothing here is locked.
class CtezJSonicLumoSource : public juce::AudioSource
{
public:
    CtezJSonicLumoSource() = default;
    ~CtezJSonicLumoSource() override = default;

    // Creates both engines for sampleRate and numChannels; the block size is not used.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    // Feeds the block to both engines; the samples are left unchanged.
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;
    // Finishes both engines and decodes the chords.
    void releaseResources() override;

    // Decodes the kept analysis again with another dictionary; 0 on success, 4 when the
    // chord engine is gone, else the chord engine's error (the previous result then stays).
    int reProcess(LumoIf::ChordDictionaryType type);
    // Destroys chord engine, beat engine and beat result; the chord result stays.
    void releaseSdkResources();

    void setBassWeight(float weight) { bassWeight = weight; }
    void setAllowReprocess(bool allow) { allowReprocess = allow; }
    void setNumChannels(int channels) { numChannels = channels; }
    // Without the beat engine the chords are decoded frame by frame (default: on).
    void setUseBeatEngine(bool use) { useBeatEngine = use; }

    // The chord sequence of the last finishing or re-decoding; null before the first one.
    LumoResultIf* getChordResult() { return AnalysisCoreEngines::chordResult(core); }
    // The next three need a chord result (check getChordResult() first).
    int getNumberOfChords() const;
    LumoGlobals::Chord getChord(int i);
    float getStartTimeForChordChord(int i);
    juce::String getSDKVersionString() const { return sdkVersion; }

    // The accumulated engine messages ("LumoIf::Process() failed with error code 1. "); when
    // the core refused before asking an engine (a sample rate it does not take), its reason.
    juce::String getErrorText() const
    {
        return juce::String(core.engineLog().empty() ? core.errorMessage() : core.engineLog());
    }
    // The kept engines and beats (null when absent), for callers that decode themselves.
    LumoIf* getChordEngine() { return AnalysisCoreEngines::chordEngine(core); }
    // The beats handed to the chord engine; null when the beat engine gave none.
    const CkaDENZResultIf* getBeatResult() const { return AnalysisCoreEngines::beatsForChords(core); }
    // The same analysis as plain values (valid after a successful finishing or re-decoding).
    const AnalysisCore& getCore() const { return core; }

private:
    AnalysisCore core;
    int numChannels = 2;
    float bassWeight = 0.35f;
    std::unique_ptr<float*[]> channelPointers;
    bool allowReprocess = false;
    juce::String sdkVersion;
    bool useBeatEngine = true;
    int preparedNumChannels = 0; // pointers the engines were created for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CtezJSonicLumoSource)
};
