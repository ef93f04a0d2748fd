/*
 * Checks chord analysis through LumoAudioChain for WAV, AIFF and MP3 files. It also checks
 * re-decoding after the audio file has been deleted, and the results for unreadable and empty
 * files. analyse() points the chain at a file, pulls it whole with AnalysisLoop in blocks of 512
 * and collects each chord entry's label and start time.
 */
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"
#include "support/UnreadableAudioFiles.h"
#include "tests/analysis/AnalysisTestAudio.h"

#include <gtest/gtest.h>

namespace
{
struct Analysed
{
    bool finished = false;
    std::vector<std::string> labels;
    std::vector<float> starts;
};

Analysed analyse(LumoAudioChain& chain, const juce::File& file)
{
    chain.setFilename(file.getFullPathName());
    // Passes back the channel count the chain reads from the file, so setFilename has to come
    // before this call and before the reads of length and rate.
    chain.setNumChannels(chain.getNumChannels());
    Analysed out;
    out.finished = AnalysisLoop::pullWholeFile(chain, chain.getTotalLength(), chain.getSampleRate(),
                                               chain.getNumChannels(), 512, nullptr, nullptr);
    // A null chord result leaves both lists empty.
    if (auto* result = chain.getChordResult())
        for (int i = 0; i < result->GetNumEntries(); ++i)
        {
            out.labels.push_back(result->GetEntry(i).GetChord().GetName());
            out.starts.push_back(result->GetEntry(i).GetStartTimeInS());
        }
    return out;
}

// Used only in failure messages, to show every label found.
std::string joined(const std::vector<std::string>& labels)
{
    std::string out;
    for (const auto& label : labels)
        out += label + " ";
    return out;
}
}

class LumoAudioChainFormats : public ::testing::TestWithParam<const char*>
{
};

// The expected changes are the four-chord progression written twice, once for each repeat in the
// file; the start times must also strictly increase.
TEST_P(LumoAudioChainFormats, FindsTheChordsOfAProgression)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile(juce::String("progression") + GetParam());
    ASSERT_TRUE(AnalysisTestAudio::write(file, AnalysisTestAudio::progression()));

    LumoAudioChain::Ptr chain = new LumoAudioChain();
    const auto analysed = analyse(*chain, file);

    EXPECT_TRUE(analysed.finished);
    EXPECT_EQ(chain->getNumChannels(), 2);
    EXPECT_DOUBLE_EQ(chain->getSampleRate(), 44100.0);
    EXPECT_TRUE(chain->getAnalysisSource().getErrorText().isEmpty()) << chain->getAnalysisSource().getErrorText();
    // The chain's chord count must match the entries of its current result.
    EXPECT_EQ(chain->getNumberOfChords(), (int) analysed.labels.size());
    const auto changes = ChordLabels::changes(analysed.labels);
    EXPECT_TRUE(ChordLabels::containsInOrder(
        changes, { "C:maj", "G:maj", "A:min", "F:maj", "C:maj", "G:maj", "A:min", "F:maj" }))
        << joined(analysed.labels);
    for (size_t i = 1; i < analysed.starts.size(); ++i)
        EXPECT_LT(analysed.starts[i - 1], analysed.starts[i]);
}

INSTANTIATE_TEST_SUITE_P(Files, LumoAudioChainFormats, ::testing::Values(".wav", ".aiff", ".mp3"));

TEST(LumoAudioChain, ReDecodingReplacesTheChordsWithoutTheAudio)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("progression.wav");
    ASSERT_TRUE(AnalysisTestAudio::write(file, AnalysisTestAudio::progression()));
    LumoAudioChain::Ptr chain = new LumoAudioChain();
    ASSERT_TRUE(analyse(*chain, file).finished);
    auto* first = chain->getChordResult();
    ASSERT_NE(first, nullptr);

    // The file is gone: re-decoding must not need it.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_EQ(chain->reProcess(LumoIf::kMajorMinor), 0);
    auto* majorMinor = chain->getChordResult();
    ASSERT_NE(majorMinor, nullptr);
    ASSERT_GT(majorMinor->GetNumEntries(), 0);
    for (int i = 0; i < majorMinor->GetNumEntries(); ++i)
    {
        // With the major/minor dictionary only major, minor and no-chord types may remain.
        const auto type = majorMinor->GetEntry(i).GetChord().GetChordType();
        EXPECT_TRUE(type == LumoGlobals::kChordTypeMajor || type == LumoGlobals::kChordTypeMinor
                    || type == LumoGlobals::kChordTypeNone)
            << majorMinor->GetEntry(i).GetChord().GetName();
    }
    // Switching to the extended dictionary replaces the result again, and getNumberOfChords
    // follows the new result.
    EXPECT_EQ(chain->reProcess(LumoIf::kExtended), 0);
    EXPECT_EQ(chain->getNumberOfChords(), chain->getChordResult()->GetNumEntries());
}

class LumoAudioChainBadFiles : public ::testing::TestWithParam<UnreadableAudioFiles::Case>
{
};

// An unreadable file shows up as zero channels and no chord result before any pull.
TEST_P(LumoAudioChainBadFiles, ReportNoChannels)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = GetParam().make(directory.getDirectory());

    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    EXPECT_EQ(chain->getNumChannels(), 0);
    EXPECT_EQ(chain->getChordResult(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, LumoAudioChainBadFiles, ::testing::ValuesIn(UnreadableAudioFiles::cases()),
                         UnreadableAudioFiles::testName);

TEST(LumoAudioChain, FileOfLengthZeroGivesNoChordsAndNoCrash)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("zero.wav");
    // Signal(2) has two channels and no samples, so the file has a valid format and a length of
    // zero.
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::Signal(2), 44100.0, 16));

    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    ASSERT_EQ(chain->getNumChannels(), 2);
    EXPECT_EQ(chain->getTotalLength(), 0);
    const auto analysed = analyse(*chain, file);
    // A zero-length pull still counts as finished.
    EXPECT_TRUE(analysed.finished);
    // Nothing heard, no chord: at most a no-chord entry.
    for (const auto& label : analysed.labels)
        EXPECT_EQ(label, "N");
}
