#pragma once
#include "controllable/audio/AudioSourceChain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Pulls a whole file through an analysis chain on its own thread while a modal window
// titled "Analyzing file..." shows the progress and offers Cancel. runThread() returns
// true when the whole file was read and false when the user cancelled.
class AudioAnalysisTask : public juce::ThreadWithProgressWindow
{
public:
    AudioAnalysisTask(juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chain,
                      juce::int64 totalLength, double samplingRate, int numChannels, int blockSize);
    // Configure with the four setters below before running.
    explicit AudioAnalysisTask(juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chain);

    void setTotalLength(juce::int64 length) { totalLength = length; }
    void setSamplingRate(double rate) { samplingRate = rate; }
    void setNumChannels(int channels) { numChannels = channels; }
    void setBlockSize(int size) { blockSize = size; }

    // The analysis thread: the whole file in blocks of blockSize, then the engines finish.
    void run() override;

    // True once run() has read the whole file and finished the engines. Reading true
    // also orders everything run() did before whatever the reader does next.
    bool hasReadWholeFile() const { return readWholeFile.load(std::memory_order_acquire); }

private:
    // Hands the analysis thread's progress to the window on the message thread: the
    // window's progress bar reads its value there without a lock.
    class ProgressRelay : public juce::Timer
    {
    public:
        explicit ProgressRelay(AudioAnalysisTask& owner) : task(owner) {}
        void timerCallback() override { task.setProgress(task.fractionRead.load()); }

    private:
        AudioAnalysisTask& task;
    };

    juce::ReferenceCountedObjectPtr<tezControllableAudio::AudioSourceChain> chain;
    juce::int64 totalLength = 0;
    double samplingRate = 0.0;
    int numChannels = 0;
    int blockSize = 0;
    std::atomic<bool> readWholeFile { false };
    std::atomic<double> fractionRead { 0.0 };
    ProgressRelay progressRelay { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioAnalysisTask)
};
