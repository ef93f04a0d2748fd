/*
 * Writes three files into a temporary directory and runs one SongAnalysis over them: a 3-second
 * 440 Hz stereo WAV at 44.1 kHz, a text file named .wav, and a mono WAV at 1000 Hz. Before any
 * analysis, exportTo fails with a message and redecode returns false; after a good analysis both
 * succeed. For each bad file, the tone is analysed again first so that a result exists. The test
 * then checks that the failure clears it: no result, no chord changes, no redecode, and no export
 * file written.
 */
#include "app/SongAnalysis.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
// The outcomes, and what a failed analysis leaves: nothing of the song before it to show,
// re-decode or export.
TEST(SongAnalysis, OutcomesAndANewFileDropsTheLastResult)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto tone = directory.getFile("tone.wav");
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(tone, TestAudioFiles::makeSine(2, 44100 * 3, 44100.0, 440.0, 0.5f), 44100.0));
    const auto text = directory.getFile("text.wav");
    ASSERT_TRUE(text.replaceWithText("not audio"));
    const auto slow = directory.getFile("slow.wav");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(slow, TestAudioFiles::makeSine(1, 2000, 1000.0, 100.0, 0.5f), 1000.0));

    SongAnalysis analysis;
    juce::String error;
    EXPECT_FALSE(analysis.exportTo(directory.getFile("none.lab"), "none", 0, error));
    EXPECT_EQ(error, "There is no analysis to export yet.");
    EXPECT_FALSE(analysis.redecode(LumoIf::kMajorMinor));

    ASSERT_EQ(analysis.analyse(tone.getFullPathName()), SongAnalysis::Outcome::analysed);
    EXPECT_TRUE(analysis.hasResult());
    EXPECT_NEAR(analysis.getLengthInSeconds(), 3.0, 1.0e-9);
    EXPECT_FALSE(analysis.chordChanges().empty());
    EXPECT_TRUE(analysis.redecode(LumoIf::kMajorMinor));
    const auto lab = directory.getFile("tone.lab");
    EXPECT_TRUE(analysis.exportTo(lab, tone.getFullPathName(), 0, error)) << error;
    EXPECT_TRUE(lab.existsAsFile());

    struct Case
    {
        juce::File file;
        SongAnalysis::Outcome outcome;
    };
    for (const auto& c :
         { Case { text, SongAnalysis::Outcome::noAudio }, Case { slow, SongAnalysis::Outcome::unsupportedRate } })
    {
        SCOPED_TRACE(c.file.getFileName());
        ASSERT_TRUE(analysis.analyse(tone.getFullPathName()) == SongAnalysis::Outcome::analysed);
        EXPECT_EQ(analysis.analyse(c.file.getFullPathName()), c.outcome);
        EXPECT_FALSE(analysis.hasResult());
        EXPECT_TRUE(analysis.chordChanges().empty());
        EXPECT_FALSE(analysis.redecode(LumoIf::kExtended));
        EXPECT_FALSE(analysis.exportTo(directory.getFile("stale.lab"), "stale", 0, error));
        EXPECT_FALSE(directory.getFile("stale.lab").exists());
    }
    // The last file analysed was slow.wav, and its 1000 Hz rate is what getSampleRate reports even
    // though analyse rejected it.
    EXPECT_EQ(analysis.getSampleRate(), 1000.0);
}
}
