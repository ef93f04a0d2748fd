#pragma once
#include "analysis/AudioAnalysisTask.h"
#include "analysis/LumoAudioChain.h"
#include "app/ChordTimeline.h"
#include "chord_engine/LumoIf.h"
#include "core/ChordAnalysis.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// The window's analysis of one song: the file read through both engines on the analysis
// thread while the progress window shows, re-decoding with another dictionary, the result
// handed to the message thread, the engine messages not shown yet, and the export of the
// result. A new analysis drops the last one. Message thread only; the analysis thread
// meets it only inside AudioAnalysisTask.
class SongAnalysis
{
public:
    enum class Outcome
    {
        analysed,
        noAudio,         // no channels: not an audio file the readers know
        unsupportedRate, // the engines refuse the file's rate (getSampleRate())
        cancelled        // the user cancelled, or the file could not be read to its end
    };

    // Reads `fileName` (a full path) to the end through the engines; returns once the
    // analysis thread has ended, its results visible here.
    Outcome analyse(const juce::String& fileName);
    // Only the chord decoding again, with `dictionary`, on the kept analysis. False when
    // the core refused (the reason is among the new messages); the last result stays.
    bool redecode(LumoIf::ChordDictionaryType dictionary);
    // A song was analysed (or re-decoded) to the end.
    bool hasResult() const;
    // The core's result; only while hasResult().
    const ChordAnalysis& result() const;
    // The chord sequence of the last analysis or re-decoding; empty without one.
    std::vector<ChordTimeline::Change> chordChanges() const;
    // The engine messages added since the last call, as a user reads them; empty if none.
    juce::String takeNewMessages();
    // Writes the result as ChordExport::write does; false with `error` set, also when
    // there is no result yet.
    bool exportTo(const juce::File& target, const juce::String& sourceName, int semitones, juce::String& error) const;

    // Of the last file given to analyse() (0 when none could be opened).
    double getSampleRate() const { return sampleRate; }
    juce::int64 getLengthInSamples() const { return totalLength; }
    double getLengthInSeconds() const { return sampleRate > 0.0 ? (double) totalLength / sampleRate : 0.0; }

private:
    static constexpr int blockSize = 512;

    // The chain and task of the last file; a new file replaces both.
    LumoAudioChain::Ptr chain;
    std::unique_ptr<AudioAnalysisTask> task;
    juce::int64 totalLength = 0;
    double sampleRate = 0.0;
    bool finished = false;
    // How much of the chain's engine messages has been handed out already.
    int numMessageCharactersShown = 0;
};
