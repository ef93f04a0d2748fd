#pragma once
#include "controllable/audio/AudioSourceChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

// Pulls a whole file through an analysis chain in blocks, without any window: the loop of
// the progress-window task, also used by the command-line analyser.
class AnalysisLoop
{
public:
    // Asked before every block; true stops the loop at that block boundary.
    using StopQuery = std::function<bool()>;
    // Receives the fraction read so far, 0..1, after every block.
    using ProgressSink = std::function<void(double)>;

    // Rewinds the chain's root source, prepares the chain, pulls totalLength samples in
    // blocks of blockSize (the last block carries the remainder) and always releases the
    // chain again, so the engines are finished on whatever was read. Answers true only
    // when the whole length was read (not stopped, valid sizes). Throws std::bad_alloc
    // when the block buffer cannot be allocated.
    static bool pullWholeFile(tezControllableAudio::AudioSourceChain& chain, juce::int64 totalLength, double sampleRate,
                              int numChannels, int blockSize, const StopQuery& shouldStop,
                              const ProgressSink& setProgress);
};
