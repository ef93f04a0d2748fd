/*
 * Tests AudioSourceChain, which pulls audio from a root source through the stages added after it,
 * and StreamingFileAudioSource, whose parameters open a file, report its length and read or seek
 * the read position in samples and seconds. FileChain builds the smallest useful chain: a
 * streaming file root and no stages. The pull helper reads a source block by block into a Signal,
 * which is compared sample for sample with JUCE's own reader. Further tests cover the positionable
 * proxy, including positions beyond int range, stages being told when their input changes,
 * unreadable files leaving the source empty and silent, switching files while another thread
 * pulls, and length providers behind dynamic parameter values.
 */
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/audio/AudioSourceLengthProvider.h"
#include "controllable/audio/ChainedInputSourceTotalLengthProvider.h"
#include "controllable/lib/DynamicIntParameterValue.h"
#include "controllable/audio/ChainableAudioSourceProviderAdapter.h"
#include "controllable/audio/StreamingFileAudioSource.h"
#include "controllable/lib/ForwardToFirstStrategy.h"
#include "support/ControllableTestHelpers.h"
#include "support/TestAudioFiles.h"
#include "support/UnreadableAudioFiles.h"

#include <gtest/gtest.h>

using namespace tezControllableAPI;
using namespace tezControllableAudio;
using TestAudioFiles::Signal;

namespace
{
constexpr double testRate = 44100.0;

// Two channels that differ, so a swapped or repeated channel shows.
Signal makeTestSignal(juce::int64 numFrames)
{
    return TestAudioFiles::makeSignal(2, numFrames, [](int channel, juce::int64 frame) {
        const double t = (double) frame / testRate;
        // Channel 0 is a 220 Hz sine and channel 1 a 330 Hz sine. Each also gets up to 0.01 of a
        // step pattern that repeats every 13 frames and is shifted by channel.
        return (float) (0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel) * t)
                        + 0.01 * (double) ((frame * 7 + channel) % 13) / 13.0);
    });
}

// Pulls `numFrames` frames from `source` in blocks of `blockSize` into a signal.
Signal pull(juce::AudioSource& source, int numChannels, juce::int64 numFrames, int blockSize)
{
    // The output is sized to exactly numFrames per channel, so a short last block still fills it.
    Signal out((size_t) numChannels, std::vector<float>((size_t) numFrames));
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    for (juce::int64 start = 0; start < numFrames; start += blockSize)
    {
        // The last block is cut to what remains. For example, 30001 frames in 512-frame blocks end
        // with a block of 305.
        const int count = (int) juce::jmin<juce::int64>(blockSize, numFrames - start);
        // The buffer is cleared before each pull, so a source that writes nothing shows silence
        // instead of the previous block.
        buffer.clear();
        juce::AudioSourceChannelInfo info(&buffer, 0, count);
        source.getNextAudioBlock(info);
        for (int channel = 0; channel < numChannels; ++channel)
            std::copy(buffer.getReadPointer(channel), buffer.getReadPointer(channel) + count,
                      out[(size_t) channel].begin() + start);
    }
    return out;
}

// Index of the first sample that differs, -1 when equal.
juce::int64 firstDifference(const Signal& a, const Signal& b)
{
    // A shape mismatch reports frame 0, so it can never pass as equal (-1).
    if (a.size() != b.size())
        return 0;
    for (size_t channel = 0; channel < a.size(); ++channel)
    {
        if (a[channel].size() != b[channel].size())
            return 0;
        for (size_t frame = 0; frame < a[channel].size(); ++frame)
            if (a[channel][frame] != b[channel][frame])
                return (juce::int64) frame;
    }
    return -1;
}

// The analysis chain's shape: a streaming file root and one plain stage.
struct FileChain
{
    FileChain()
        : chain(new AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr)),
          fileSource(new StreamingFileAudioSource())
    {
        // The streaming source is the root the chain pulls from. No stages are added here.
        chain->setRootSource(fileSource.get());
    }

    AudioSourceChain::Ptr chain;
    StreamingFileAudioSource::Ptr fileSource;
};

// A stage that halves what it is given and remembers its calls.
struct HalvingSource : juce::AudioSource
{
    // The rate and the call counts are recorded so tests can check that the chain passes
    // prepareToPlay, releaseResources and every pulled sample on to the stage.
    void prepareToPlay(int, double rate) override { preparedRate = rate; }
    void releaseResources() override { ++releases; }
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        info.buffer->applyGain(info.startSample, info.numSamples, 0.5f);
        samplesSeen += info.numSamples;
    }
    double preparedRate = 0.0;
    int releases = 0;
    juce::int64 samplesSeen = 0;
};

struct FormatCase
{
    const char* extension;
    int blockSize;
};

class ChainStreamsFileExactly : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ChainStreamsFileExactly, SamplesEqualJuceReaderAndParametersFollow)
{
    // Block sizes 377, 1001 and 333 do not divide the file length, so the last block is partial.
    const auto [extension, blockSize] = GetParam();
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile(juce::String("song") + extension);
    const auto signal = makeTestSignal(30001);
    // MP3 goes through writeMp3. WAV and AIFF are written at 24 bits.
    const bool written = juce::String(extension) == ".mp3" ? TestAudioFiles::writeMp3(file, signal, testRate)
                                                           : TestAudioFiles::writeWavOrAiff(file, signal, testRate, 24);
    ASSERT_TRUE(written);
    double referenceRate = 0.0;
    // The reader's own decode is the reference. Length and rate are taken from it, not from the
    // 30001 frames written, because the MP3 encoding can change both.
    const auto reference = TestAudioFiles::readWithJuce(file, &referenceRate);
    ASSERT_EQ(reference.size(), 2u);
    const auto length = (juce::int64) reference[0].size();

    FileChain chain;
    chain.fileSource->getFileName()->getValue()->setString(file.getFullPathName());
    EXPECT_EQ(chain.fileSource->getNumChannels(), 2);
    EXPECT_DOUBLE_EQ(chain.fileSource->getSampleRate(), referenceRate);
    EXPECT_EQ(chain.fileSource->getTotalLengthInSamples(), length);
    EXPECT_EQ(chain.fileSource->getTotalLength()->getValue()->getInt(), (int) length);

    chain.chain->prepareToPlay(blockSize, referenceRate);
    const auto streamed = pull(*chain.chain, 2, length, blockSize);
    EXPECT_EQ(firstDifference(streamed, reference), -1);
    EXPECT_EQ(chain.fileSource->getNextReadPosition()->getValue()->getInt(), (int) length);
    // The marker holds the size of the last block. For 30001 frames in blocks of 512: (30000 %
    // 512) + 1 = 305.
    EXPECT_EQ(chain.chain->getMarker(AudioSourceChain::samplesInBlockMarker), (int) ((length - 1) % blockSize) + 1);
    auto* seconds = chain.fileSource->getParameter("nextReadSeconds");
    ASSERT_NE(seconds, nullptr);
    // nextReadSeconds is the read position divided by the rate, here the file's full length in
    // seconds.
    EXPECT_NEAR(seconds->getValue()->getFloat(), (double) length / referenceRate, 1e-9);
    chain.chain->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(FormatsAndBlocks, ChainStreamsFileExactly,
                         ::testing::Values(FormatCase { ".wav", 512 }, FormatCase { ".wav", 377 },
                                           FormatCase { ".aiff", 512 }, FormatCase { ".aiff", 1001 },
                                           FormatCase { ".mp3", 512 }, FormatCase { ".mp3", 333 }));

TEST(AudioSourceChainTest, RootOnlyChainIsItsOwnSourceAndCountsSamples)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("a.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, makeTestSignal(4000), testRate, 32, true));
    FileChain chain;
    // With no stages the chain serves as the audio source itself.
    EXPECT_EQ(chain.chain->getAudioSource(), chain.chain.get());
    EXPECT_TRUE(chain.chain->isPositionable());
    // getPositionableAudioSource stays null until enablePositionableProxy is called.
    EXPECT_EQ(chain.chain->getPositionableAudioSource(), nullptr) << "no proxy until enabled";
    chain.fileSource->getFileName()->getValue()->setString(file.getFullPathName());
    chain.chain->prepareToPlay(512, testRate);
    const auto streamed = pull(*chain.chain, 2, 512, 512);
    EXPECT_EQ(chain.chain->getMarker(AudioSourceChain::samplesInBlockMarker), 512);
    // The chain's timeline counts samples, so one 512-sample pull moves it to 512.
    EXPECT_EQ(chain.chain->getEventQueue()->getTimeline()->getCurrentTime(), 512.0);
    const auto reference = TestAudioFiles::readWithJuce(file);
    EXPECT_EQ(streamed[1][511], reference[1][511]);
}

TEST(AudioSourceChainTest, MarkersCountFromZeroOnFirstUse)
{
    AudioSourceChain::Ptr chain(new AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr));
    // Marker 5 is set to 3 and then incremented by 4, giving 7. Marker 9 was never set and reads
    // 0.
    chain->setMarker(5, 3);
    EXPECT_EQ(chain->incrMarker(5, 4), 7);
    EXPECT_EQ(chain->getMarker(5), 7);
    EXPECT_EQ(chain->getMarker(9), 0);
    EXPECT_EQ(chain->getMarkerIndex(9), 1);
}

TEST(AudioSourceChainTest, MissingStagesLeaveBufferUntouched)
{
    // This chain has no root and no stages. Pulling leaves the given samples alone (the 0.75
    // survives), and the chain reports that it is not controllable.
    AudioSourceChain::Ptr chain(new AudioSourceChain());
    juce::AudioBuffer<float> buffer(1, 16);
    buffer.clear();
    buffer.setSample(0, 3, 0.75f);
    juce::AudioSourceChannelInfo info(&buffer, 0, 16);
    chain->getNextAudioBlock(info);
    EXPECT_EQ(buffer.getSample(0, 3), 0.75f);
    EXPECT_FALSE(chain->isControllable());
}

TEST(AudioSourceChainTest, StageProcessesWhatRootDeliversAndParametersAreReachedThroughChain)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("b.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, makeTestSignal(5000), testRate, 32, true));
    const auto reference = TestAudioFiles::readWithJuce(file);

    FileChain chain;
    HalvingSource stage;
    chain.chain->addSource(&stage, false);
    auto* controllable = chain.chain->getControllable();
    ASSERT_NE(controllable, nullptr);
    auto* name = controllable->getParameter("audioFileName");
    ASSERT_NE(name, nullptr);
    // The parameter found through the chain is a different object from the source's own, yet
    // setting it opens the file in the source.
    EXPECT_NE(name, chain.fileSource->getFileName().get()) << "served by a decorator";
    // Here 0 is returned for an accepted value. The read-only length value in LengthProviders
    // returns 1.
    EXPECT_EQ(name->getValue()->setString(file.getFullPathName()), 0);
    EXPECT_EQ(chain.fileSource->getNumChannels(), 2);

    chain.chain->prepareToPlay(256, testRate);
    EXPECT_EQ(stage.preparedRate, testRate);
    // 1000 frames in blocks of 256 is three full blocks and one of 232, and the stage sees all
    // 1000.
    const auto streamed = pull(*chain.chain, 2, 1000, 256);
    EXPECT_EQ(stage.samplesSeen, 1000);
    for (size_t frame = 0; frame < 1000; ++frame)
        ASSERT_EQ(streamed[0][frame], reference[0][frame] * 0.5f) << frame;
    EXPECT_EQ(controllable->getParameter("nextReadPosition")->getValue()->getInt(), 1000);
    chain.chain->releaseResources();
    EXPECT_EQ(stage.releases, 1);
}

TEST(AudioSourceChainTest, SettingPositionParameterSeeksBeforeNextPull)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("c.aiff");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, makeTestSignal(6000), testRate, 16));
    const auto reference = TestAudioFiles::readWithJuce(file);
    FileChain chain;
    chain.fileSource->getFileName()->getValue()->setString(file.getFullPathName());
    chain.chain->prepareToPlay(512, testRate);
    // The position is set after prepareToPlay, so the next pull must start at frame 1000.
    chain.fileSource->getNextReadPosition()->getValue()->setInt(1000);
    const auto streamed = pull(*chain.chain, 2, 512, 512);
    for (size_t frame = 0; frame < 512; ++frame)
        ASSERT_EQ(streamed[1][frame], reference[1][frame + 1000]) << frame;
    EXPECT_EQ(chain.fileSource->getNextReadPosition()->getValue()->getInt(), 1512);
    // The parameter and the root source agree on the position: 1000 + 512 = 1512.
    EXPECT_EQ(chain.chain->getPositionableRootSource()->getNextReadPosition(), 1512);
}

TEST(AudioSourceChainTest, ProxySeeksAndFollowsPositionAndLength)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto first = directory.getFile("first.wav");
    const auto second = directory.getFile("second.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(first, makeTestSignal(8000), testRate, 32, true));
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(second, makeTestSignal(3000), testRate, 32, true));
    const auto reference = TestAudioFiles::readWithJuce(first);

    FileChain chain;
    HalvingSource stage;
    chain.chain->addSource(&stage, false);
    chain.fileSource->getFileName()->getValue()->setString(first.getFullPathName());
    chain.chain->enablePositionableProxy();
    auto* proxy = chain.chain->getPositionableAudioSource();
    ASSERT_NE(proxy, nullptr);
    // Once enabled, the proxy is what the chain hands out as its audio source.
    EXPECT_EQ(chain.chain->getAudioSource(), proxy);
    EXPECT_EQ(proxy->getTotalLength(), 8000);

    proxy->prepareToPlay(512, testRate);
    // After seeking the proxy to 5000, the output is frames 5000–5511, halved by the stage.
    proxy->setNextReadPosition(5000);
    const auto streamed = pull(*proxy, 2, 512, 512);
    for (size_t frame = 0; frame < 512; ++frame)
        ASSERT_EQ(streamed[0][frame], reference[0][frame + 5000] * 0.5f) << frame;
    EXPECT_EQ(proxy->getNextReadPosition(), 5512);

    auto* proxyControllable = dynamic_cast<Controllable*>(proxy);
    ASSERT_NE(proxyControllable, nullptr);
    EXPECT_EQ(proxyControllable->getParameter("nextReadPosition")->getValue()->getInt(), 5512);
    // Writing the position parameter is a seek: 100, plus the 10 frames pulled, gives 110.
    proxyControllable->getParameter("nextReadPosition")->getValue()->setInt(100);
    pull(*proxy, 2, 10, 10);
    EXPECT_EQ(proxy->getNextReadPosition(), 110);

    // Opening another file updates the proxy's totalLength to 3000 and resets the read position to
    // 0.
    chain.fileSource->getFileName()->getValue()->setString(second.getFullPathName());
    EXPECT_EQ(proxyControllable->getParameter("totalLength")->getValue()->getInt(), 3000);
    EXPECT_EQ(chain.fileSource->getNextReadPosition()->getValue()->getInt(), 0) << "a new file starts at its beginning";
}

// A valid WAV header whose data chunk claims far more than the file holds.
juce::File writeOverlongWav(const juce::File& directory)
{
    auto file = directory.getChildFile("overlong.wav");
    TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(2, 1000, testRate, 440.0, 0.5f), testRate, 16);
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    auto* data = static_cast<char*>(bytes.getData());
    // The scan starts at offset 12, past the RIFF id, the RIFF size and "WAVE". The bound offset +
    // 8 keeps both the "data" id and its 4-byte size field inside the buffer.
    for (size_t offset = 12; offset + 8 <= bytes.getSize(); offset++)
        if (std::memcmp(data + offset, "data", 4) == 0)
        {
            // WAV sizes are little-endian, so the value is swapped only on big-endian hosts. At 4
            // bytes per 16-bit stereo frame, 0x7ffffff0 bytes claims 536,870,908 frames against
            // the 1000 actually written.
            const auto littleEndian = juce::ByteOrder::swapIfBigEndian((juce::uint32) 0x7ffffff0);
            std::memcpy(data + offset + 4, &littleEndian, 4);
            // Only the first "data" match is patched.
            break;
        }
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return file;
}

TEST(OverlongWavFixture, JuceReaderBelievesTheHeader)
{
    TestAudioFiles::TemporaryDirectory directory;
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(
        manager.createReaderFor(writeOverlongWav(directory.getDirectory())));
    ASSERT_NE(reader, nullptr);
    // JUCE's reader accepts the header and reports the huge length. So when the streaming source
    // rejects this file, it does so by its own check and not because JUCE could not open it.
    EXPECT_GT(reader->lengthInSamples, 100000000);
}

class UnopenableFileLeavesNoFile : public ::testing::TestWithParam<UnreadableAudioFiles::Case>
{
};

TEST_P(UnopenableFileLeavesNoFile, ZeroChannelsEmptyNameAndSilence)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto good = directory.getFile("good.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(good, makeTestSignal(2000), testRate, 16));
    FileChain chain;
    // A good file is opened first, so the test shows a failed open clearing the earlier file's
    // state.
    chain.fileSource->getFileName()->getValue()->setString(good.getFullPathName());
    ASSERT_EQ(chain.fileSource->getNumChannels(), 2);

    const auto badName = GetParam().make(directory.getDirectory()).getFullPathName();
    // Setting the name still returns 0, even though the file fails to open. The name then reads
    // back empty.
    EXPECT_EQ(chain.fileSource->getFileName()->getValue()->setString(badName), 0);
    EXPECT_EQ(chain.fileSource->getNumChannels(), 0) << GetParam().name;
    EXPECT_EQ(chain.fileSource->getFileName()->getValue()->getString(), "") << GetParam().name;
    EXPECT_EQ(chain.fileSource->getTotalLengthInSamples(), 0);
    EXPECT_EQ(chain.fileSource->getTotalLength()->getValue()->getInt(), 0);

    juce::AudioBuffer<float> buffer(2, 256);
    // The buffer is filled with 0.3, so a magnitude of 0 proves the chain wrote silence rather
    // than leaving the buffer as it was.
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), 0.3f, 256);
    juce::AudioSourceChannelInfo info(&buffer, 0, 256);
    chain.chain->getNextAudioBlock(info);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    // The seconds view stays finite without a sample rate.
    EXPECT_EQ(chain.fileSource->getParameter("nextReadSeconds")->getValue()->getFloat(), 0.0);
}

// Besides the files every front end refuses: a header that claims 500 million samples.
static std::vector<UnreadableAudioFiles::Case> unopenableFiles()
{
    auto cases = UnreadableAudioFiles::cases();
    // The overlong WAV joins the helper's unreadable cases under its own name.
    cases.push_back({ "lengthBeyondTheFile", [](const juce::File& d) { return writeOverlongWav(d); } });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, UnopenableFileLeavesNoFile, ::testing::ValuesIn(unopenableFiles()),
                         UnreadableAudioFiles::testName);

TEST(StreamingFileAudioSourceTest, RelativeNameOpensInWorkingDirectory)
{
    TestAudioFiles::TemporaryDirectory directory;
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(directory.getFile("rel.wav"), makeTestSignal(1500), testRate, 16));
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The relative name is resolved against the working directory when it is set.
    directory.getDirectory().setAsCurrentWorkingDirectory();
    StreamingFileAudioSource::Ptr source(new StreamingFileAudioSource());
    source->getFileName()->getValue()->setString("rel.wav");
    // The working directory is restored straight after opening, before any check runs. The channel
    // and length checks after it show the file was already resolved.
    previous.setAsCurrentWorkingDirectory();
    EXPECT_EQ(source->getNumChannels(), 2);
    EXPECT_EQ(source->getTotalLengthInSamples(), 1500);
}

TEST(StreamingFileAudioSourceTest, ParametersInOrderWithTransience)
{
    StreamingFileAudioSource::Ptr source(new StreamingFileAudioSource());
    const juce::StringArray expected { "audioFileName", "totalLength", "nextReadPosition", "nextReadSeconds" };
    ASSERT_EQ(source->getParameters().size(), expected.size());
    for (int index = 0; index < expected.size(); ++index)
    {
        auto* parameter = source->getParameters()[index].get();
        EXPECT_EQ(parameter->getName(), expected[index]);
        // Only audioFileName is not transient. Length, position and seconds are marked transient.
        EXPECT_EQ(parameter->isTransient(), index != 0) << expected[index];
    }
    EXPECT_EQ(source->getNumChannels(), 0);
}

TEST(StreamingFileAudioSourceTest, SecondsViewReadsAndSeeksInTime)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("t.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, makeTestSignal(88200), testRate, 16));
    StreamingFileAudioSource::Ptr source(new StreamingFileAudioSource());
    source->getFileName()->getValue()->setString(file.getFullPathName());
    auto* seconds = source->getParameter("nextReadSeconds");
    // "0:01.5" parses as 1.5 s, which is 1.5 × 44100 = 66150 samples. It reads back formatted to
    // three decimals.
    EXPECT_EQ(seconds->getValue()->setString("0:01.5"), 0);
    EXPECT_EQ(source->getNextReadPosition()->getValue()->getInt(), 66150);
    EXPECT_EQ(seconds->getValue()->getString(), "  0:01.500");
}

// A stage that records when its input changed.
struct InputWatchingStage : ChainableAudioSourceProvider
{
    // The stage's audio is a tone generator that is never played. Only its input-change callbacks
    // are examined.
    juce::AudioSource* getAudioSource() override { return &silence; }
    bool isControllable() override { return false; }
    void onInputChanged(AudioSourceChain*, AudioSourceProvider* oldInput, AudioSourceProvider* newInput) override
    {
        ++changes;
        lastOld = oldInput;
        lastNew = newInput;
    }
    juce::ToneGeneratorAudioSource silence;
    int changes = 0;
    AudioSourceProvider* lastOld = nullptr;
    AudioSourceProvider* lastNew = nullptr;
};

TEST(AudioSourceChainTest, StagesLearnTheirInputAndHearWhenAFileOpens)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("d.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, makeTestSignal(1000), testRate, 16));
    FileChain chain;
    juce::ReferenceCountedObjectPtr<InputWatchingStage> first(new InputWatchingStage());
    juce::ReferenceCountedObjectPtr<InputWatchingStage> second(new InputWatchingStage());
    chain.chain->addSource(first.get());
    chain.chain->addSource(second.get());
    // Adding a stage links it to the previous element: first's input is the file source and
    // second's is first. Adding first counts as one change.
    EXPECT_EQ(first->getChainedInput(), chain.fileSource.get());
    EXPECT_EQ(second->getChainedInput(), first.get());
    EXPECT_EQ(first->changes, 1);

    chain.fileSource->getFileName()->getValue()->setString(file.getFullPathName());
    // Opening a file notifies every stage once more, each with its own input as the new one.
    EXPECT_EQ(first->changes, 2);
    EXPECT_EQ(first->lastNew, chain.fileSource.get());
    EXPECT_EQ(second->changes, 2);
    EXPECT_EQ(second->lastNew, first.get());

    // Reporting a change at first notifies only the stages after it: second goes to 3 and first
    // stays at 2.
    chain.chain->informThatInputChanged(first.get());
    EXPECT_EQ(first->changes, 2);
    EXPECT_EQ(second->changes, 3);

    // Parameters are found walking back through the inputs.
    EXPECT_EQ(second->getChainedParameter("audioFileName"), chain.fileSource->getFileName().get());
    EXPECT_EQ(second->getChainedParameter("nothing"), nullptr);
}

// A positionable source whose positions lie beyond what an int holds.
struct FarPositionSource : juce::PositionableAudioSource
{
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        info.clearActiveBufferRegion();
        position += info.numSamples;
    }
    void setNextReadPosition(juce::int64 newPosition) override
    {
        position = newPosition;
        ++seeks;
    }
    juce::int64 getNextReadPosition() const override { return position; }
    // The total length is 2^33 frames, far beyond the int range.
    juce::int64 getTotalLength() const override { return juce::int64(1) << 33; }
    bool isLooping() const override { return false; }
    void setLooping(bool) override {}
    juce::int64 position = 0;
    int seeks = 0;
};

TEST(PositionableAudioProxyTest, PositionsBeyondIntRangeKeepStreamingWithoutSeekingBack)
{
    std::unique_ptr<FarPositionSource> inner = std::make_unique<FarPositionSource>();
    // The raw pointer is taken before the proxy is built from the unique_ptr, so the test can
    // still count the source's seeks.
    auto* far = inner.get();
    auto position = ControllableTest::newParameter(ParameterType::INT, "nextReadPosition");
    PositionableAudioProxy<FarPositionSource> proxy(&inner);
    proxy.bindPosition(position->getValue());

    // 2^31 + 1000 = 2147484648, past the int maximum of 2147483647.
    const juce::int64 start = (juce::int64(1) << 31) + 1000;
    proxy.setNextReadPosition(start);
    // The int parameter cannot hold the position, so it holds the clamped int maximum.
    EXPECT_EQ(position->getValue()->getInt(), std::numeric_limits<int>::max());
    const int seeksBefore = far->seeks;
    pull(proxy, 1, 2048, 512);
    // Pulling must not treat the clamped parameter as a request to seek back to 2147483647.
    EXPECT_EQ(far->seeks, seeksBefore) << "the clamped parameter is not a seek request";
    EXPECT_EQ(proxy.getNextReadPosition(), start + 2048);
    EXPECT_EQ(proxy.getTotalLength(), juce::int64(1) << 33);

    // A real change of the parameter does seek: 10, plus the 512 frames pulled, gives 522.
    position->getValue()->setInt(10);
    pull(proxy, 1, 512, 512);
    EXPECT_EQ(proxy.getNextReadPosition(), 522);
}

TEST(AudioSourceChainTest, ProxyOverFarPositionsDoesNotWrap)
{
    auto* far = new FarPositionSource();
    AudioSourceChain::Ptr chain(new AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr));
    chain->setRootSource(far, true);
    chain->enablePositionableProxy();
    auto* proxy = chain->getPositionableAudioSource();
    // 2^32 + 7 would become 7 if the position were cut to 32 bits.
    const juce::int64 start = (juce::int64(1) << 32) + 7;
    proxy->setNextReadPosition(start);
    const int seeksBefore = far->seeks;
    pull(*proxy, 1, 1024, 512);
    EXPECT_EQ(far->seeks, seeksBefore);
    EXPECT_EQ(proxy->getNextReadPosition(), start + 1024);
}
}

namespace
{
TEST(AudioSourceChainThreads, FilesSwitchOnMessageThreadWhileAnotherThreadPulls)
{
    TestAudioFiles::TemporaryDirectory directory;
    // Constant files: every delivered block must be wholly one file's level
    // (or silence), never a mix or garbage from a reader being replaced.
    const auto quiet = directory.getFile("quiet.wav");
    const auto loud = directory.getFile("loud.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(
        quiet, TestAudioFiles::makeSignal(2, 200000, [](int, juce::int64) { return 0.25f; }), testRate, 32, true));
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(
        loud, TestAudioFiles::makeSignal(2, 200000, [](int, juce::int64) { return 0.5f; }), testRate, 32, true));
    FileChain chain;
    chain.fileSource->getFileName()->getValue()->setString(quiet.getFullPathName());
    chain.chain->prepareToPlay(512, testRate);

    // The flag and counters are atomic because the pulling thread and the test thread both use
    // them.
    std::atomic<bool> stop { false };
    std::atomic<int> badBlocks { 0 }, blocks { 0 };
    std::thread puller([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        while (! stop.load())
        {
            buffer.clear();
            juce::AudioSourceChannelInfo info(&buffer, 0, 512);
            chain.chain->getNextAudioBlock(info);
            // The block's first sample sets the level that every other sample must match.
            const float first = buffer.getSample(0, 0);
            for (int channel = 0; channel < 2; ++channel)
                for (int frame = 0; frame < 512; ++frame)
                {
                    const float sample = buffer.getSample(channel, frame);
                    // A block may end at the end of a file, where silence follows.
                    if (sample != first && sample != 0.0f)
                    {
                        ++badBlocks;
                        // Setting channel to 2 ends the outer loop as well, so a bad block is
                        // counted once.
                        channel = 2;
                        break;
                    }
                }
            // The first sample must be silence or one of the two file levels.
            if (first != 0.0f && first != 0.25f && first != 0.5f)
                ++badBlocks;
            ++blocks;
        }
    });

    // The files cycle loud, quiet, none, loud. An empty File maps to an empty name, which leaves
    // the source with no file.
    const juce::File files[] { loud, quiet, juce::File(), loud };
    for (int round = 0; round < 40; ++round)
    {
        const auto& file = files[round % 4];
        chain.fileSource->getFileName()->getValue()->setString(file == juce::File() ? juce::String()
                                                                                    : file.getFullPathName());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    puller.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(badBlocks.load(), 0);
    // Round 39 is index 3, loud, so the source ends with an open two-channel file.
    EXPECT_EQ(chain.fileSource->getNumChannels(), 2);
    chain.chain->releaseResources();
}

TEST(LengthProviders, ReportLengthsToDynamicValues)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("len.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, makeTestSignal(4321), testRate, 16));
    FileChain chain;
    juce::ReferenceCountedObjectPtr<InputWatchingStage> stage(new InputWatchingStage());
    chain.chain->addSource(stage.get());
    auto owner = ControllableTest::newParameter(ParameterType::INT, "length");

    ParameterValue::Ptr length(new tezControllableLib::DynamicIntParameterValue(
        owner.get(), new AudioSourceLengthProvider(chain.fileSource.get()), true));
    ParameterValue::Ptr inputLength(new tezControllableLib::DynamicIntParameterValue(
        owner.get(), new ChainedInputSourceTotalLengthProvider(stage.get(), 100), true));
    EXPECT_EQ(length->getInt(), 0);
    // With no file open the input length is 0, plus the offset of 100.
    EXPECT_EQ(inputLength->getInt(), 100) << "no file: length 0 plus the offset";
    chain.fileSource->getFileName()->getValue()->setString(file.getFullPathName());
    EXPECT_EQ(length->getInt(), 4321);
    // The input length is 4321 + 100 = 4421.
    EXPECT_EQ(inputLength->getInt(), 4421);
    EXPECT_EQ(length->setInt(5), 1) << "read only";
    EXPECT_EQ(inputLength->setInt(5), 0) << "accepted and ignored";
    EXPECT_EQ(inputLength->getInt(), 4421);
}

TEST(AudioSourceChainTest, PlainRootSourceIsWrappedAndPulled)
{
    // A tone generator is a plain source, not a positionable one, so the chain is not positionable
    // and exposes no parameters.
    auto* tone = new juce::ToneGeneratorAudioSource();
    tone->setAmplitude(0.5f);
    AudioSourceChain::Ptr chain(new AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr));
    chain->setRootSource(tone, true);
    EXPECT_FALSE(chain->isPositionable());
    // The root provider wraps the tone, and the tone's own pointer comes back through
    // getAudioSource.
    EXPECT_EQ(chain->getRootProvider()->getAudioSource(), tone);
    EXPECT_EQ(chain->getControllable()->getParameters().size(), 0);
    chain->prepareToPlay(64, testRate);
    juce::AudioBuffer<float> buffer(1, 64);
    buffer.clear();
    juce::AudioSourceChannelInfo info(&buffer, 0, 64);
    chain->getNextAudioBlock(info);
    // With an amplitude of 0.5, a magnitude above 0.4 shows the tone reached the buffer through
    // the chain.
    EXPECT_GT(buffer.getMagnitude(0, 64), 0.4f);
}
}
