// The life of analyses as the program runs them: a full analysis, re-decodings on the
// kept engines, and the chain replaced by one for a second file, then released. In the
// address-sanitizer build LeakSanitizer checks at exit that nothing of it is left behind.
#include "tests/robustness/CraftedAudioFiles.h"
#include "tests/robustness/RobustnessHelpers.h"

#include <gtest/gtest.h>

using namespace RobustnessHelpers;

namespace
{
std::vector<std::string> labelsOf(LumoAudioChain& chain)
{
    std::vector<std::string> labels;
    if (auto* result = chain.getChordResult())
        for (int i = 0; i < result->GetNumEntries(); ++i)
            labels.push_back(result->GetEntry(i).GetChord().GetName());
    return labels;
}

bool analyse(LumoAudioChain& chain, const juce::File& file)
{
    chain.setFilename(file.getFullPathName());
    chain.setNumChannels(chain.getNumChannels());
    return AnalysisLoop::pullWholeFile(chain, chain.getTotalLength(), chain.getSampleRate(), chain.getNumChannels(),
                                       512, nullptr, nullptr);
}
}

TEST(AnalysisLifecycle, AnalyseReDecodeAndReplaceByASecondFile)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto first = folder.getFile("first.wav");
    const auto second = folder.getFile("second.mp3");
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(first, CraftedAudioFiles::chordSignal(2, 22050.0), 22050.0, 16));
    ASSERT_TRUE(TestAudioFiles::writeMp3(second, CraftedAudioFiles::chordSignal(1, 22050.0), 22050.0));

    LumoAudioChain::Ptr chain = new LumoAudioChain();
    ASSERT_TRUE(analyse(*chain, first));
    const auto extended = labelsOf(*chain);
    EXPECT_TRUE(containsInOrder(extended, { "C:maj", "A:min" })) << joined(extended);

    ASSERT_EQ(chain->reProcess(LumoIf::kMajorMinor), 0);
    EXPECT_TRUE(containsInOrder(labelsOf(*chain), { "C:maj", "A:min" })) << joined(labelsOf(*chain));
    ASSERT_EQ(chain->reProcess(LumoIf::kExtended), 0);
    EXPECT_EQ(labelsOf(*chain), extended);

    // A new file gets a new chain; the old one is released with its engines, as when the
    // user drops a second file.
    chain = new LumoAudioChain();
    ASSERT_TRUE(analyse(*chain, second));
    EXPECT_EQ(chain->getNumChannels(), 1);
    EXPECT_TRUE(containsInOrder(labelsOf(*chain), { "C:maj", "A:min" })) << joined(labelsOf(*chain));

    // A file given to a chain that already analysed one replaces the reader as well.
    chain->setFilename(first.getFullPathName());
    EXPECT_EQ(chain->getNumChannels(), 2);
    chain = nullptr;
}
