/*
 * Checks the audio file filter: the wildcard list it offers, and for a table of paths whether each
 * is accepted by its extension alone, with case ignored.
 */
#include "app/CtezFileExtensionCheck.h"

#include <gtest/gtest.h>

namespace
{
TEST(CtezFileExtensionCheck, WildcardListInOrder)
{
    // StringArray equality compares in order, so adding an extension anywhere but the end also
    // breaks this check.
    EXPECT_EQ(CtezFileExtensionCheck::GetWildcardList(), juce::StringArray({ ".wav", ".aiff", ".aif", ".mp3" }));
}

struct ExtensionCase
{
    const char* path;
    bool accepted;
};

class FileExtensionCheck : public ::testing::TestWithParam<ExtensionCase>
{
};

TEST_P(FileExtensionCheck, DecidesByExtensionIgnoringCase)
{
    // The path is printed on failure, so a failing case is named by its file.
    EXPECT_EQ(CtezFileExtensionCheck::IsFileValid(juce::File(GetParam().path)), GetParam().accepted) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Names, FileExtensionCheck,
                         ::testing::Values(ExtensionCase { "/tmp/x.wav", true }, ExtensionCase { "/tmp/x.WAV", true },
                                           ExtensionCase { "/tmp/x.aif", true }, ExtensionCase { "/tmp/x.AIFF", true },
                                           ExtensionCase { "/tmp/x.Mp3", true }, ExtensionCase { "/tmp/x.flac", false },
                                           ExtensionCase { "/tmp/x", false }, ExtensionCase { "/tmp/x.wav.txt", false },
                                           ExtensionCase { "/tmp/wav", false }, ExtensionCase { "/tmp/x.mp4", false }),
                         [](const auto& paramInfo) {
                             // Test names may hold only letters, digits and underscores, so
                             // "/tmp/x.wav.txt" becomes "x_wav_txt_refused"; case is kept, which
                             // keeps "x_WAV" apart from "x_wav".
                             auto name = juce::File(paramInfo.param.path).getFileName().replaceCharacter('.', '_');
                             return (name + (paramInfo.param.accepted ? "_accepted" : "_refused")).toStdString();
                         });
}
