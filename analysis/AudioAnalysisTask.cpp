/*
 * Runs the block loop on the progress window's own thread. The loop's stop query is the window's
 * exit flag, and its progress goes into an atomic that a timer copies to the window every 50 ms.
 * The outcome is published with release ordering for hasReadWholeFile().
 */
#include "analysis/AudioAnalysisTask.h"

#include "analysis/AnalysisLoop.h"

namespace
{
// How long the window waits, after Cancel, for run() to notice threadShouldExit() before the
// thread is stopped by force.
constexpr int kCancelTimeoutMs = 10000;
}

AudioAnalysisTask::AudioAnalysisTask(
    juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chainToPull, juce::int64 length,
    double rate, int channels, int size)
    : AudioAnalysisTask(std::move(chainToPull))
{
    totalLength = length;
    samplingRate = rate;
    numChannels = channels;
    blockSize = size;
}

AudioAnalysisTask::AudioAnalysisTask(
    juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chainToPull)
    : juce::ThreadWithProgressWindow("Analyzing file...", true, true, kCancelTimeoutMs, {}, nullptr),
      chain(std::move(chainToPull))
{
    // Timer callbacks run on the message thread, where setProgress() is read by the window's bar.
    progressRelay.startTimer(50);
}

void AudioAnalysisTask::run()
{
    // With no chain, readWholeFile stays false, as after a cancel.
    if (chain == nullptr)
        return;
    bool wholeFile = false;
    try
    {
        wholeFile = AnalysisLoop::pullWholeFile(
            *chain, totalLength, samplingRate, numChannels, blockSize, [this] { return threadShouldExit(); },
            [this](double fraction) { fractionRead = fraction; });
    }
    catch (const std::bad_alloc&)
    {
        // No block buffer: nothing was analysed.
    }
    // Stored last, after the loop has released the chain, so an acquiring reader also sees the
    // finished engines.
    readWholeFile.store(wholeFile, std::memory_order_release);
}
