#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <memory>
#include <vector>

// A file for playback, read and decoded ahead on a thread of its own: the audio thread only
// copies from memory filled by that thread, so it never touches the file, allocates or
// locks. A few seconds are kept ready, whatever the file's length. Seeks and loop jumps
// the read-ahead did not foresee are handed to the reading thread; until it has read the
// new place, a real-time consumer gets silence and the position waits there (no audio is
// skipped). A consumer that is not a device (tests, offline pulls) waits for the data
// instead. With a loop hint the read-ahead wraps as LoopingAudioSource does, so a loop
// plays on without a gap. Two channels (a mono file fills both as the reader does).
class ReadAheadAudioSource : public juce::PositionableAudioSource, private juce::Thread
{
public:
    // Takes `reader` over; keeps about `readAheadSeconds` of it ready.
    explicit ReadAheadAudioSource(std::unique_ptr<juce::AudioFormatReader> reader, double readAheadSeconds = 2.0);
    ~ReadAheadAudioSource() override;

    // The loop the read-ahead follows: samples [start, end); empty for none. Any thread.
    void setLoopHint(juce::Range<juce::int64> samples);
    // True while a device pulls the blocks: a block not read yet plays as silence. False
    // (the default): the caller waits up to a few seconds for it.
    void setRealTime(bool isRealTime) { realTime.store(isRealTime); }
    // Blocks (or their ends) that were played as silence because the data was not ready.
    int getNumUnderruns() const { return underruns.load(); }
    double getSampleRate() const { return fileRate; }
    // The frames of memory it reads ahead into, whatever the file's length.
    juce::int64 getNumFramesHeld() const { return (juce::int64) numSlots * slotFrames; }

    // Nothing to prepare: the memory is taken at construction.
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;
    // The next sample to be played. Audio thread (or the one thread that pulls the blocks).
    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return expected.load(); }
    juce::int64 getTotalLength() const override { return totalLength; }
    bool isLooping() const override { return false; }
    void setLooping(bool) override {}

private:
    static constexpr int numChannels = 2;
    static constexpr int slotFrames = 1024;

    // A run of consecutive file samples; written by the reading thread, then published.
    struct Slot
    {
        juce::int64 start = 0;
        int numFrames = 0;
        juce::uint32 generation = 0;
    };

    void run() override;
    // Reading thread: reads the slot at `readPosition`; false when there is nothing to read.
    bool readNextSlot();
    // Audio thread: makes the reading thread start over at `position` (dropping what it
    // read) unless it is already on its way there.
    void request(juce::int64 position);
    // Audio thread: drops the front slot.
    void dropFront();
    float* slotData(int channel, int slot)
    {
        return samples.data() + ((size_t) channel * numSlots + slot) * slotFrames;
    }
    // Audio thread: waits (not on a device) until a slot arrives; false when none came.
    bool waitForSlot();

    std::unique_ptr<juce::AudioFormatReader> reader;
    const juce::int64 totalLength;
    const double fileRate;
    const int numSlots;
    // Channel after channel, each numSlots runs of slotFrames frames. Plain memory: an
    // AudioBuffer shared by the two threads would share its "is clear" flag as well.
    std::vector<float> samples;
    std::vector<Slot> slots;

    // Single producer (the reading thread), single consumer (the audio thread).
    std::atomic<juce::uint64> written { 0 };
    std::atomic<juce::uint64> consumed { 0 };
    // Where the consumer wants the reading to start over, and which request that is.
    std::atomic<juce::int64> requestedPosition { 0 };
    std::atomic<juce::uint32> requestedGeneration { 0 };
    // The reading thread's answer: the request it works on and where it reads next.
    std::atomic<juce::uint32> readingGeneration { 0 };
    std::atomic<juce::int64> readingNext { 0 };
    std::atomic<juce::int64> loopStart { 0 };
    std::atomic<juce::int64> loopEnd { 0 };
    std::atomic<bool> realTime { false };
    std::atomic<int> underruns { 0 };
    std::atomic<juce::int64> expected { 0 };

    // Audio thread only: how far into the front slot playback is.
    int frontOffset = 0;
    // Reading thread only.
    juce::uint32 generation = 0;
    juce::int64 readPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReadAheadAudioSource)
};
