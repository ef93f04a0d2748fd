/*
 * Tests AudioFileDecoder end to end. open reports a file's rate, channel count and length. read
 * hands out 512-frame blocks in order with a progress fraction after each one, and analyse drives
 * an AnalysisCore and can be stopped part way. open also refuses unusable paths with a stated
 * reason. Reference samples come from reading the same file through JUCE, so the decoded samples
 * must match them exactly.
 */
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"
#include "tests/analysis/AnalysisTestAudio.h"

#include <gtest/gtest.h>

TEST(AudioFileDecoder, ReadsEverySampleInTheProgramsBlocksWithProgress)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("three.wav");
    // 3 channels, a length that leaves a remainder block.
    const auto signal = TestAudioFiles::makeSignal(
        3, 5000, [](int ch, juce::int64 frame) { return (float) (((frame * 7 + ch * 13) % 200) - 100) / 128.0f; });
    // The file is written as 24-bit WAV at 22050 Hz, so the decoder's rate and length can be
    // checked against known values.
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, signal, 22050.0, 24));

    AudioFileDecoder decoder;
    ASSERT_TRUE(decoder.open(file.getFullPathName().toStdString())) << decoder.errorMessage();
    EXPECT_EQ(decoder.sampleRate(), 22050.0);
    EXPECT_EQ(decoder.numChannels(), 3);
    EXPECT_EQ(decoder.lengthInFrames(), 5000);

    const auto reference = TestAudioFiles::readWithJuce(file);
    std::vector<int> blocks;
    std::vector<double> fractions;
    juce::int64 position = 0;
    // The block callback returns false on the first mismatch, which ends reading and makes read
    // report that it did not complete.
    const bool complete = decoder.read(
        [&](const float* const* channels, int numFrames) {
            blocks.push_back(numFrames);
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < numFrames; ++i)
                    if (channels[ch][i] != reference[(size_t) ch][(size_t) (position + i)])
                    {
                        ADD_FAILURE() << "sample " << position + i << " of channel " << ch;
                        return false;
                    }
            position += numFrames;
            return true;
        },
        [&](double fraction) { fractions.push_back(fraction); });
    EXPECT_TRUE(complete);
    EXPECT_EQ(position, 5000);
    // 5000 frames in blocks of 512 give 9 full blocks (4608 frames) and one of 392, so 10 in all.
    ASSERT_EQ(blocks.size(), 10u);
    EXPECT_EQ(blocks.back(), 5000 - 9 * 512);
    // Progress is reported once per block, never falls, and ends at exactly 1.0.
    ASSERT_EQ(fractions.size(), blocks.size());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST(AudioFileDecoder, AStopEndsReadingAndTheCoreIsStillFinishedOnWhatWasRead)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile("song.wav");
    ASSERT_TRUE(AnalysisTestAudio::write(file, AnalysisTestAudio::progression(22050.0), 22050.0));

    AudioFileDecoder decoder;
    ASSERT_TRUE(decoder.open(file.getFullPathName().toStdString()));
    AnalysisCore core;
    int blocksRead = 0;
    // Progress is called once per block, so the stop predicate turns true after the 100th block.
    // analyse then returns false.
    EXPECT_FALSE(decoder.analyse(
        core, [&](double) { ++blocksRead; }, [&] { return blocksRead >= 100; }));
    EXPECT_EQ(decoder.errorMessage(), "stopped");
    EXPECT_EQ(blocksRead, 100);
    // Even when stopped, the core is finished on what it received: 100 blocks of 512, that is
    // 51200 frames.
    ASSERT_TRUE(core.hasResult()) << core.errorMessage();
    EXPECT_EQ(core.result().lengthInFrames, 100 * 512);
}

TEST(AudioFileDecoder, RefusesWhatIsNotAudioWithTheReason)
{
    TestAudioFiles::TemporaryDirectory folder;
    folder.getFile("text.wav").replaceWithText("not audio at all");
    folder.getFile("empty.mp3").create();
    folder.getFile("folder.wav").createDirectory();
    // A header that promises far more frames than the file holds.
    const auto truncated = folder.getFile("truncated.wav");
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(truncated, TestAudioFiles::makeSine(2, 44100, 44100.0, 440.0, 0.5f), 44100.0));
    juce::MemoryBlock bytes;
    truncated.loadFileAsData(bytes);
    // Only the first 2000 bytes of a one-second stereo file are kept, while the header still
    // claims 44100 frames.
    truncated.replaceWithData(bytes.getData(), 2000);

    const std::pair<const char*, const char*> cases[] = {
        { "missing.wav", "no such file" },
        { "folder.wav", "is a folder, not an audio file" },
        { "text.wav", "no audio data found in file (damaged, empty or not really WAV, AIFF, MP3, FLAC or Ogg Vorbis)" },
        { "empty.mp3",
          "no audio data found in file (damaged, empty or not really WAV, AIFF, MP3, FLAC or Ogg Vorbis)" },
        { "truncated.wav",
          "no audio data found in file (damaged, empty or not really WAV, AIFF, MP3, FLAC or Ogg Vorbis)" },
    };
    // A fresh decoder is used for each case. After a refused open, read and analyse must fail too
    // and leave the core without a result.
    for (const auto& [name, reason] : cases)
    {
        AudioFileDecoder decoder;
        EXPECT_FALSE(decoder.open(folder.getFile(name).getFullPathName().toStdString())) << name;
        EXPECT_EQ(decoder.errorMessage(), reason) << name;
        EXPECT_FALSE(decoder.read([](const float* const*, int) { return true; }));
        AnalysisCore core;
        EXPECT_FALSE(decoder.analyse(core));
        EXPECT_FALSE(core.hasResult());
    }
}
