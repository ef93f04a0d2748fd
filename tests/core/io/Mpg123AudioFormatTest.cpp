// The MP3 reader against the recordings lame encoded: sample-exact length and timing with
// the encoder's header, the stream as it is without one, exact seeking, and refusals that
// leave the caller's stream alone.
#include "core/io/formats/Mpg123AudioFormat.h"
#include "core/io/formats/ProgramAudioFormats.h"
#include "support/TestAudioFiles.h"
#include "example_song/ExampleSong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Two chords with drums, secondsPerChord each: transients give the correlation one clear peak.
TestAudioFiles::Signal song(int numChannels, double sampleRate, double secondsPerChord = 1.5)
{
    // Two chords, C and A minor, rendered with drums. Mono files take channel 0 of the render, and
    // stereo files take channels 0 and 1.
    const auto audio = ExampleSong::render({ { 0, false }, { 9, true } }, sampleRate, secondsPerChord, true);
    TestAudioFiles::Signal signal((size_t) numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
        signal[(size_t) ch].assign(audio.getReadPointer(ch % 2), audio.getReadPointer(ch % 2) + audio.getNumSamples());
    return signal;
}

std::unique_ptr<juce::AudioFormatReader> openMp3(const juce::File& file)
{
    Mpg123AudioFormat format;
    // With true passed, the format deletes the stream itself if it refuses it; otherwise the
    // reader holds it.
    return std::unique_ptr<juce::AudioFormatReader>(format.createReaderFor(new juce::FileInputStream(file), true));
}

TestAudioFiles::Signal readAll(juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer((int) reader.numChannels, (int) reader.lengthInSamples);
    // Reads the whole file from frame 0 into one buffer. The length is cast to int, which is
    // enough for these short files.
    reader.read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    TestAudioFiles::Signal signal((size_t) buffer.getNumChannels());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        signal[(size_t) ch].assign(buffer.getReadPointer(ch), buffer.getReadPointer(ch) + buffer.getNumSamples());
    return signal;
}

// The lag (decoded sample index minus original index) with the strongest correlation,
// measured on a window from the middle of the recording.
int bestLag(const std::vector<float>& original, const std::vector<float>& decoded, int maxLag)
{
    // The window starts a third of the way in and is a quarter long. For 132300 samples that is
    // from 44100 for 33075 samples, away from the edges where the delay shows.
    const size_t start = original.size() / 3;
    const size_t count = original.size() / 4;
    int best = 0;
    // Starting below any possible score ensures the first lag tried is taken.
    double bestScore = -1.0e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (size_t i = start; i < start + count; ++i)
        {
            const auto j = (long long) i + lag;
            // Positions that fall outside decoded add nothing, so large lags near the ends are
            // scored on fewer samples.
            if (j >= 0 && j < (long long) decoded.size())
                score += (double) original[i] * (double) decoded[(size_t) j];
        }
        // The strict comparison keeps the earliest lag on a tie.
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// Signal-to-error ratio in dB of decoded against original at lag 0.
double snrDb(const std::vector<float>& original, const std::vector<float>& decoded)
{
    double signal = 0.0, error = 0.0;
    // Only the overlap is compared, so a longer decoded signal is not penalised for its extra
    // tail.
    for (size_t i = 0; i < std::min(original.size(), decoded.size()); ++i)
    {
        signal += (double) original[i] * original[i];
        const double difference = (double) original[i] - decoded[i];
        error += difference * difference;
    }
    // The floor on error avoids dividing by zero when the signals are identical.
    return 10.0 * std::log10(signal / std::max(error, 1.0e-20));
}

// GTEST_SKIP returns from the test body, so the macro must be the first statement of a test.
#define SKIP_WITHOUT_LAME()                                                                                            \
    if (! TestAudioFiles::hasLame())                                                                                   \
    GTEST_SKIP() << "lame is not installed (scripts/install-deps.sh installs it): no MP3 to test with"

struct EncodingCase
{
    int sampleRate;
    int numChannels;
    bool vbr;
};

// Lets googletest print an EncodingCase in failure messages, as for example 44100Hz_2ch_CBR.
void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.sampleRate << "Hz_" << c.numChannels << "ch_" << (c.vbr ? "VBR" : "CBR");
}

class LameEncoded : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(LameEncoded, HasTheRecordingsLengthAndLinesUpWithItToTheSample)
{
    SKIP_WITHOUT_LAME();
    const auto c = GetParam();
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("song.mp3");
    const auto original = song(c.numChannels, c.sampleRate);
    // VBR uses lame's quality setting -V 2, and CBR uses 192 kbps.
    ASSERT_TRUE(TestAudioFiles::writeMp3(file, original, c.sampleRate,
                                         c.vbr ? juce::StringArray { "-V", "2" } : juce::StringArray { "-b", "192" }));

    const auto reader = openMp3(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, (double) c.sampleRate);
    EXPECT_EQ((int) reader->numChannels, c.numChannels);
    // Equal length means the encoder's delay and padding were removed using its header.
    EXPECT_EQ(reader->lengthInSamples, (juce::int64) original[0].size());
    EXPECT_TRUE(reader->usesFloatingPointData);

    const auto decoded = readAll(*reader);
    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        // A best lag of 0 within ±1500 samples means sample-exact alignment. More than 10 dB of
        // SNR means the content matches, not just the timing.
        EXPECT_EQ(bestLag(original[(size_t) ch], decoded[(size_t) ch], 1500), 0) << "channel " << ch;
        EXPECT_GT(snrDb(original[(size_t) ch], decoded[(size_t) ch]), 10.0) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesChannelsAndModes, LameEncoded,
                         ::testing::Values(EncodingCase { 32000, 1, false }, EncodingCase { 32000, 2, true },
                                           EncodingCase { 44100, 1, true }, EncodingCase { 44100, 2, false },
                                           EncodingCase { 48000, 1, false }, EncodingCase { 48000, 2, true }),
                         [](const auto& testInfo) {
                             // The same name as PrintTo, for example 32000Hz_1ch_CBR, so each
                             // instance's name says what was encoded.
                             return std::to_string(testInfo.param.sampleRate) + "Hz_"
                                    + std::to_string(testInfo.param.numChannels) + "ch_"
                                    + (testInfo.param.vbr ? "VBR" : "CBR");
                         });

TEST(Mpg123AudioFormat, WithoutTheEncodersHeaderTheStreamIsReadAsItIs)
{
    SKIP_WITHOUT_LAME();
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("untagged.mp3");
    const auto original = song(2, 44100.0);
    // -t: no Xing/Info frame, so nothing says how much delay and padding there is.
    ASSERT_TRUE(TestAudioFiles::writeMp3(file, original, 44100.0, { "-t", "-b", "192" }));

    const auto reader = openMp3(file);
    ASSERT_NE(reader, nullptr);
    // Every frame is played: the encoder's 576 samples of delay plus the decoder's 529
    // stay in front, nothing is cut from the music and nothing is invented.
    constexpr int encoderAndDecoderDelay = 576 + 529;
    // With every frame decoded, the length is a whole number of 1152-sample frames.
    EXPECT_EQ(reader->lengthInSamples % 1152, 0);
    EXPECT_GE(reader->lengthInSamples, (juce::int64) original[0].size() + encoderAndDecoderDelay);
    // The upper bound allows up to two frames of encoder padding beyond the delay.
    EXPECT_LT(reader->lengthInSamples, (juce::int64) original[0].size() + encoderAndDecoderDelay + 1152 * 2);
    const auto decoded = readAll(*reader);
    // The music is found exactly 1105 samples in, so the delay was kept and nothing was trimmed.
    EXPECT_EQ(bestLag(original[0], decoded[0], 1500), encoderAndDecoderDelay);
}

TEST(Mpg123AudioFormat, ReadsAtAnyPositionExactlyAsInOneGo)
{
    SKIP_WITHOUT_LAME();
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("song.mp3");
    ASSERT_TRUE(TestAudioFiles::writeMp3(file, song(2, 44100.0), 44100.0));
    const auto reader = openMp3(file);
    ASSERT_NE(reader, nullptr);
    const auto whole = readAll(*reader);
    const auto length = reader->lengthInSamples;

    // Backwards, forwards, across frame borders, over the end and before the start.
    const juce::int64 starts[] = { 44100, 0, 1151, 1152, 99999, 7, length - 300, -200, 50000 };
    // 777 frames is not a divisor of 1152, so reads start and end inside frames.
    juce::AudioBuffer<float> block(2, 777);
    for (const auto start : starts)
    {
        block.clear();
        // Starts of -200 and length - 300 run past the file, where the reader must give zeros.
        ASSERT_TRUE(reader->read(&block, 0, block.getNumSamples(), start, true, true));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto position = start + i;
                const float expected =
                    position >= 0 && position < length ? whole[(size_t) ch][(size_t) position] : 0.0f;
                ASSERT_EQ(block.getSample(ch, i), expected)
                    << "start " << start << ", channel " << ch << ", sample " << i;
            }
    }
}

TEST(Mpg123AudioFormat, RefusesWhatHoldsNoMpegAudioAndLeavesTheCallersStream)
{
    SKIP_WITHOUT_LAME();
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("song.mp3");
    ASSERT_TRUE(TestAudioFiles::writeMp3(file, song(2, 44100.0), 44100.0));
    juce::MemoryBlock mp3;
    ASSERT_TRUE(file.loadFileAsData(mp3));
    // lame's first frame is its Info frame: a whole frame, but no audio.
    const auto* bytes = static_cast<const unsigned char*>(mp3.getData());
    // The first byte being a sync byte means the file starts with a frame, with no tag in front.
    ASSERT_EQ(bytes[0], 0xff);
    const int bitrates[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    // These are the MPEG-1 Layer III frame-size rules. The bitrate index is the high nibble of the
    // third header byte and the padding flag is bit 1. The size is 144000 × kbps / 44100 plus
    // padding: at 128 kbps that is 417 bytes, or 418 if padded.
    const auto infoFrameBytes = (size_t) (144000 * bitrates[bytes[2] >> 4] / 44100 + ((bytes[2] >> 1) & 1));

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "nothing", juce::MemoryBlock() },
        { "text", juce::MemoryBlock("ID3 and then just words, no frames at all\n", 43) },
        { "Info frame only", juce::MemoryBlock(mp3.getData(), infoFrameBytes) },
        { "cut inside the Info frame", juce::MemoryBlock(mp3.getData(), 100) },
        { "WAV",
          [] {
              TestAudioFiles::TemporaryDirectory wavFolder;
              const auto wav = wavFolder.getFile("x.wav");
              TestAudioFiles::writeWavOrAiff(wav, TestAudioFiles::makeSine(1, 4000, 8000.0, 440.0, 0.5f), 8000.0);
              juce::MemoryBlock data;
              wav.loadFileAsData(data);
              return data;
          }() },
    };
    Mpg123AudioFormat format;
    for (const auto& [name, data] : cases)
    {
        // The stream reads the data in place (false means no internal copy), and this unique_ptr
        // owns it.
        auto stream = std::make_unique<juce::MemoryInputStream>(data, false);
        // With false the format must not delete the stream when it refuses it.
        EXPECT_EQ(format.createReaderFor(stream.get(), false), nullptr) << name;
        // Still the caller's: usable, and deleted here once.
        stream->setPosition(0);
        // After rewinding, all bytes are still there, so the refusal left the stream whole and
        // usable.
        EXPECT_EQ(stream->getNumBytesRemaining(), (juce::int64) data.getSize()) << name;
    }
}

TEST(ProgramAudioFormats, TheWindowGetsThreeFormatsTheFrontEndsFiveAndMp3IsAlwaysGapless)
{
    SKIP_WITHOUT_LAME();
    TestAudioFiles::TemporaryDirectory folder;
    const auto signal = song(2, 44100.0, 0.5);
    const auto mp3 = folder.getFile("song.mp3");
    ASSERT_TRUE(TestAudioFiles::writeMp3(mp3, signal, 44100.0));
    const auto wav = folder.getFile("song.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(wav, signal, 44100.0));
    // sox must be installed: the WAV is converted to FLAC and Ogg, and a nonzero exit status fails
    // the test.
    ASSERT_EQ(std::system(("sox -q " + wav.getFullPathName().quoted() + " "
                           + folder.getFile("song.flac").getFullPathName().quoted())
                              .toRawUTF8()),
              0);
    ASSERT_EQ(std::system(("sox -q " + wav.getFullPathName().quoted() + " "
                           + folder.getFile("song.ogg").getFullPathName().quoted())
                              .toRawUTF8()),
              0);

    for (const bool withFlacAndOgg : { false, true })
    {
        juce::AudioFormatManager manager;
        ProgramAudioFormats::registerAll(manager, withFlacAndOgg);
        // Three formats for the window, five when FLAC and Ogg are added.
        EXPECT_EQ(manager.getNumKnownFormats(), withFlacAndOgg ? 5 : 3);
        EXPECT_EQ(manager.getDefaultFormat()->getFormatName(), juce::WavAudioFormat().getFormatName());
        for (const auto* name : { "song.wav", "song.mp3", "song.flac", "song.ogg" })
        {
            std::unique_ptr<juce::AudioFormatReader> reader(manager.createReaderFor(folder.getFile(name)));
            // Without FLAC and Ogg only the WAV and MP3 files may open.
            const bool expected =
                withFlacAndOgg || juce::String(name).endsWith(".wav") || juce::String(name).endsWith(".mp3");
            ASSERT_EQ(reader != nullptr, expected) << name << (withFlacAndOgg ? " with" : " without") << " FLAC/Ogg";
            if (reader != nullptr)
            {
                // Every reader that opens, the MP3 one included, must report the original length
                // exactly.
                EXPECT_EQ(reader->lengthInSamples, (juce::int64) signal[0].size()) << name;
            }
        }
    }
}
}
