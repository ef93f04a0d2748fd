#include "app/LoopingAudioSource.h"
#include "app/ReadAheadAudioSource.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
constexpr double rate = 44100.0;

// Every sample names its own frame and channel, so a wrong position shows in the values.
float valueAt(int channel, juce::int64 frame)
{
    return (float) (frame % 10007) / 10007.0f + (channel == 0 ? 0.0f : 1.0f);
}

// A file of any length made up on the fly; it notes the threads it was read on.
class GeneratedReader : public juce::AudioFormatReader
{
public:
    explicit GeneratedReader(juce::int64 numFrames) : juce::AudioFormatReader(nullptr, "generated")
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = numFrames;
        numChannels = 2;
    }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        if (std::this_thread::get_id() == forbiddenThread.load())
            ++readsOnForbiddenThread;
        ++reads;
        for (int channel = 0; channel < numDestChannels; ++channel)
            if (auto* dest = reinterpret_cast<float*>(destChannels[channel]))
                for (int i = 0; i < numSamples; ++i)
                    dest[startOffsetInDestBuffer + i] = startSampleInFile + i < lengthInSamples
                                                            ? valueAt(channel, startSampleInFile + i)
                                                            : 0.0f; // as a file's reader does
        return true;
    }

    std::atomic<std::thread::id> forbiddenThread {};
    std::atomic<int> readsOnForbiddenThread { 0 };
    std::atomic<int> reads { 0 };
};

// Checks that the samples a block delivered are the file's from `from` on.
void expectFileSamples(const juce::AudioBuffer<float>& block, int numDelivered, juce::int64 from)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numDelivered; i += 37)
            ASSERT_EQ(block.getSample(channel, i), valueAt(channel, from + i))
                << "channel " << channel << ", sample " << i << " of a block from " << from;
}

// Pulled as a device does (never waiting), a seek plays silence until the new place is
// read, and then the new place from its first sample: nothing is skipped, nothing read on
// the pulling thread.
TEST(ReadAheadAudioSource, ARealTimeConsumerNeitherReadsTheFileNorSkipsAudio)
{
    auto* reader = new GeneratedReader((juce::int64)(rate * 60.0));
    ReadAheadAudioSource source { std::unique_ptr<juce::AudioFormatReader>(reader) };
    source.setRealTime(true);
    reader->forbiddenThread = std::this_thread::get_id();
    juce::AudioBuffer<float> block(2, 500);
    int numDelivered = 0;
    const juce::int64 seeks[] = { 0, 1000000, 5000, 2000000 };
    for (const auto seek : seeks)
    {
        source.setNextReadPosition(seek);
        auto position = seek;
        // About a second of playback, at a device's pace.
        for (int b = 0; b < 100; ++b)
        {
            juce::AudioSourceChannelInfo info(block);
            source.getNextAudioBlock(info);
            const auto delivered = (int) (source.getNextReadPosition() - position);
            ASSERT_GE(delivered, 0);
            expectFileSamples(block, delivered, position);
            for (int i = delivered; i < block.getNumSamples(); ++i)
                ASSERT_EQ(block.getSample(0, i), 0.0f) << "what was not ready is silent";
            position += delivered;
            numDelivered += delivered;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GT(position, seek + 20000) << "playback went on from " << seek;
    }
    EXPECT_GT(numDelivered, 0);

    // A seek while paused (the transport passes it on but pulls nothing): the new place is
    // read meanwhile, in room the old read-ahead gave back, and plays at once.
    const auto underruns = source.getNumUnderruns();
    source.setNextReadPosition(2500000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    juce::AudioSourceChannelInfo info(block);
    source.getNextAudioBlock(info);
    EXPECT_EQ(source.getNextReadPosition(), 2500000 + block.getNumSamples());
    expectFileSamples(block, block.getNumSamples(), 2500000);
    EXPECT_EQ(source.getNumUnderruns(), underruns);
    EXPECT_EQ(reader->readsOnForbiddenThread.load(), 0);
    EXPECT_GT(reader->reads.load(), 0);
}

// The same steps through LoopingAudioSource give what the plain reader gives through it:
// blocks of odd sizes, a loop the read-ahead knows, one set behind its back, cleared, a
// seek past the loop, the end of the file.
TEST(ReadAheadAudioSource, PlaysWhatTheReaderPlaysThroughLoopsSeeksAndTheEnd)
{
    constexpr juce::int64 length = 200000;
    ReadAheadAudioSource ahead { std::make_unique<GeneratedReader>(length) };
    LoopingAudioSource aheadLoop(ahead);
    juce::AudioFormatReaderSource plain(new GeneratedReader(length), true);
    LoopingAudioSource plainLoop(plain);

    struct Step
    {
        const char* what;
        juce::Range<juce::int64> loop;
        bool hint;        // the read-ahead is told the loop
        juce::int64 seek; // -1: none
        int blockSize;
        int numBlocks;
    };
    const Step steps[] = {
        { "from the start", {}, false, -1, 441, 30 },
        { "a loop the read-ahead follows", { 20000, 31111 }, true, 20500, 1000, 60 },
        { "a loop it does not know", { 40000, 45001 }, false, 41000, 333, 60 },
        { "the loop cleared", {}, true, -1, 512, 30 },
        { "a seek past a loop", { 1000, 3000 }, true, 100000, 777, 20 },
        { "over the end", {}, true, length - 3000, 1024, 5 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        aheadLoop.setLoopRange(step.loop);
        plainLoop.setLoopRange(step.loop);
        if (step.hint)
            ahead.setLoopHint(step.loop);
        if (step.seek >= 0)
        {
            aheadLoop.setNextReadPosition(step.seek);
            plainLoop.setNextReadPosition(step.seek);
        }
        juce::AudioBuffer<float> got(2, step.blockSize), want(2, step.blockSize);
        for (int b = 0; b < step.numBlocks; ++b)
        {
            got.clear();
            want.clear();
            juce::AudioSourceChannelInfo gotInfo(got), wantInfo(want);
            aheadLoop.getNextAudioBlock(gotInfo);
            plainLoop.getNextAudioBlock(wantInfo);
            ASSERT_EQ(aheadLoop.getNextReadPosition(), plainLoop.getNextReadPosition()) << "block " << b;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < step.blockSize; ++i)
                    ASSERT_EQ(got.getSample(channel, i), want.getSample(channel, i))
                        << "block " << b << ", channel " << channel << ", sample " << i;
        }
    }
    EXPECT_EQ(ahead.getNumUnderruns(), 0) << "a consumer that is not a device waits for its data";
}

// A loop the read-ahead knows wraps without a gap even for a device that never waits.
TEST(ReadAheadAudioSource, AKnownLoopPlaysWithoutAGapInRealTime)
{
    ReadAheadAudioSource ahead { std::make_unique<GeneratedReader>((juce::int64)(rate * 30.0)) };
    LoopingAudioSource looping(ahead);
    const juce::Range<juce::int64> loop(44100, 44100 + 10000);
    looping.setLoopRange(loop);
    ahead.setLoopHint(loop);
    looping.setNextReadPosition(loop.getStart());
    // Pulled as a device would once the place is read.
    juce::AudioBuffer<float> block(2, 512);
    juce::AudioSourceChannelInfo info(block);
    ahead.setRealTime(false);
    looping.getNextAudioBlock(info);
    ahead.setRealTime(true);
    const auto before = ahead.getNumUnderruns();
    auto position = looping.getNextReadPosition();
    for (int b = 0; b < 200; ++b)
    {
        looping.getNextAudioBlock(info);
        for (int i = 0; i < 512; i += 11)
        {
            auto expected = position + i;
            if (expected >= loop.getEnd())
                expected -= loop.getLength();
            ASSERT_EQ(block.getSample(0, i), valueAt(0, expected)) << "block " << b << ", sample " << i;
        }
        position = looping.getNextReadPosition();
        // Faster than a device (12 ms a block) still.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ahead.getNumUnderruns(), before);
}

// Three hours are played near their end without three hours in memory: the source keeps
// a few seconds, and the reader is asked only around the played places.
TEST(ReadAheadAudioSource, AThreeHourFileKeepsOnlySecondsInMemory)
{
    const auto length = (juce::int64)(rate * 3.0 * 3600.0);
    auto* reader = new GeneratedReader(length);
    auto source = std::make_unique<ReadAheadAudioSource>(std::unique_ptr<juce::AudioFormatReader>(reader));
    EXPECT_LT(source->getNumFramesHeld(), (juce::int64)(rate * 10.0));
    source->setNextReadPosition(length - 1000);
    juce::AudioBuffer<float> block(2, 4096);
    juce::AudioSourceChannelInfo info(block);
    source->getNextAudioBlock(info);
    expectFileSamples(block, 1000, length - 1000);
    EXPECT_EQ(block.getMagnitude(1000, 3096), 0.0f) << "after the end: silence";
    EXPECT_EQ(source->getNextReadPosition(), length + 3096);
    EXPECT_LT(reader->reads.load(), 1000);
    // Deleting it stops its thread.
    source.reset();
}
}
