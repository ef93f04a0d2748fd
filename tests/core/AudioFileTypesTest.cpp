/*
 * Checks which file paths AudioFileTypes accepts by extension, and the list of extensions it
 * reports.
 */
#include "core/AudioFileTypes.h"

#include <gtest/gtest.h>

TEST(AudioFileTypes, AcceptsTheProgramsExtensionsInAnyCase)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // Only the final extension counts, in any letter case. m4a, a bare "mp3" with no dot, an
    // extension inside a folder name, a trailing dot and an empty path are refused.
    const Case cases[] = {
        { "song.wav", true },           { "SONG.WAV", true }, { "a/b/take.Aiff", true },
        { "take.aif", true },           { "mix.mp3", true },  { "/music/x.MP3", true },
        { "album/01.FLAC", true },      { "take.ogg", true }, { "notes.txt", false },
        { "song.m4a", false },          { "mp3", false },     { "song.wav.txt", false },
        { "folder.wav/readme", false }, { "", false },        { "song.", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioFileTypes::hasSupportedExtension(c.path), c.accepted) << c.path;
    // Extensions are listed with their leading dot, in this order.
    EXPECT_EQ(AudioFileTypes::extensions(),
              (std::vector<std::string> { ".wav", ".aiff", ".aif", ".mp3", ".flac", ".ogg" }));
}
