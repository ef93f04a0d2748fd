/*
 * Tests AnalyzerOptions::parse on command lines split into words. It checks the fields parse fills
 * in options.settings and the file list, the files filesOfShard selects, and the error text set
 * when parse refuses. A helper turns one string into arguments, so each case reads like a typed
 * command line. Options take their value as the next word or after '=', and for --key and
 * --context a later occurrence overrides an earlier one.
 */
#include "cli/AnalyzerOptions.h"

#include <gtest/gtest.h>

namespace
{
bool parse(const juce::String& commandLine, AnalyzerOptions& options, juce::String& error)
{
    // Splits on spaces, keeps text inside double quotes together and drops empty words, so an
    // empty command line reaches parse as no arguments at all.
    juce::StringArray arguments;
    arguments.addTokens(commandLine, " ", "\"");
    arguments.removeEmptyStrings();
    return AnalyzerOptions::parse(arguments, options, error);
}
}

TEST(AnalyzerOptions, ReadsEverySetting)
{
    AnalyzerOptions options;
    juce::String error;
    // The beat engine is v5 before parsing, so the command line must be what changes it to v3.
    EXPECT_EQ(options.settings.beatEngine, BeatEngineVersion::v5);
    ASSERT_TRUE(parse("--format json --dictionary majmin --no-beats --beat-engine v3 --bass-weight 0.5 --key Bb:min "
                      "--key-weight=0.25 --merge --jobs 3 --shard 2/5 a.wav b.mp3",
                      options, error))
        << error;
    EXPECT_EQ(options.format, AnalyzerOptions::Format::json);
    EXPECT_FALSE(options.settings.decode.extendedDictionary);
    EXPECT_FALSE(options.settings.beats);
    EXPECT_EQ(options.settings.beatEngine, BeatEngineVersion::v3);
    EXPECT_FLOAT_EQ(options.settings.decode.bassWeight, 0.5f);
    EXPECT_TRUE(options.settings.decode.hasKey());
    // Bb gives root pitch class 10, counting C as 0.
    EXPECT_EQ(options.settings.decode.keyRootPitchClass, 10);
    EXPECT_TRUE(options.settings.decode.keyIsMinor);
    EXPECT_FLOAT_EQ(options.settings.decode.keyWeight, 0.25f);
    EXPECT_TRUE(options.settings.decode.merge);
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(options.shardIndex, 2);
    EXPECT_EQ(options.shardCount, 5);
    EXPECT_EQ(options.files, juce::StringArray({ "a.wav", "b.mp3" }));
    EXPECT_FALSE(options.settings.decode.isProgramDefault());
}

TEST(AnalyzerOptions, KeyAutoAsksForTheEstimatedKey)
{
    AnalyzerOptions options;
    juce::String error;
    ASSERT_TRUE(parse("--key auto a.wav", options, error)) << error;
    EXPECT_TRUE(options.settings.decode.autoKey);
    EXPECT_FALSE(options.settings.decode.hasKey());
    EXPECT_FALSE(options.settings.decode.isProgramDefault());
    // The later --key wins.
    ASSERT_TRUE(parse("--key auto --key A:min a.wav", options, error)) << error;
    EXPECT_FALSE(options.settings.decode.autoKey);
    EXPECT_TRUE(options.settings.decode.hasKey());
}

// Every dictionary name reaches the decoding settings, and names them back.
TEST(AnalyzerOptions, DictionaryNamesSelectTheDecoding)
{
    struct Case
    {
        const char* name;
        bool extended;
        bool inversions;
    };
    // Only extended without inversions counts as the program default. dictionaryName must map each
    // parsed setting back to the name it came from.
    for (const auto& c :
         { Case { "majmin", false, false }, Case { "extended", true, false }, Case { "inversions", true, true } })
    {
        AnalyzerOptions options;
        juce::String error;
        ASSERT_TRUE(parse(juce::String("--dictionary ") + c.name + " a.wav", options, error)) << error;
        EXPECT_EQ(options.settings.decode.extendedDictionary, c.extended) << c.name;
        EXPECT_EQ(options.settings.decode.withInversions, c.inversions) << c.name;
        EXPECT_EQ(options.settings.decode.isProgramDefault(), c.extended && ! c.inversions) << c.name;
        EXPECT_EQ(AnalysisSettings::dictionaryName(options.settings.decode), c.name);
    }
}

// --context takes auto, on or off; alone, as scripts wrote it before it took a value, it means on
// and the next word stays a file.
TEST(AnalyzerOptions, ContextTakesAChoiceAndAloneMeansOn)
{
    struct Case
    {
        const char* commandLine;
        ContextDecoding context;
        juce::StringArray files;
    };
    // When --context comes last or before another option it takes no value, and a following word
    // that is not auto, on or off stays a file.
    const Case cases[] = {
        { "a.wav", ContextDecoding::automatic, { "a.wav" } },
        { "--context a.wav", ContextDecoding::on, { "a.wav" } },
        { "a.wav --context", ContextDecoding::on, { "a.wav" } },
        { "--context --merge a.wav", ContextDecoding::on, { "a.wav" } },
        { "--context on a.wav", ContextDecoding::on, { "a.wav" } },
        { "--context off a.wav", ContextDecoding::off, { "a.wav" } },
        { "--context off --context auto a.wav", ContextDecoding::automatic, { "a.wav" } },
        { "--context=off a.wav", ContextDecoding::off, { "a.wav" } },
    };
    for (const auto& c : cases)
    {
        AnalyzerOptions options;
        juce::String error;
        ASSERT_TRUE(parse(c.commandLine, options, error)) << c.commandLine << ": " << error;
        EXPECT_EQ(options.settings.decode.context, c.context) << c.commandLine;
        EXPECT_EQ(options.files, c.files) << c.commandLine;
    }
    AnalyzerOptions options;
    juce::String error;
    // A value after '=' that is none of the three is refused with this exact message.
    EXPECT_FALSE(parse("--context=maybe a.wav", options, error));
    EXPECT_EQ(error, "--context needs auto, on or off, not 'maybe'");
}

TEST(AnalyzerOptions, ShardTakesEveryNthFileStartingAtItsIndex)
{
    AnalyzerOptions options;
    juce::String error;
    // Shard 2/3 counts from 1 and takes the 2nd file and every 3rd after it: f2 and f5, since
    // there is no f8. Shard 3/3 of two files gets none.
    ASSERT_TRUE(parse("--format jsonl --shard 2/3 f1 f2 f3 f4 f5 f6 f7", options, error)) << error;
    EXPECT_EQ(options.filesOfShard(), juce::StringArray({ "f2", "f5" }));
    ASSERT_TRUE(parse("--format jsonl --shard 3/3 f1 f2", options, error)) << error;
    EXPECT_TRUE(options.filesOfShard().isEmpty());
}

class AnalyzerOptionsRefuses : public ::testing::TestWithParam<const char*>
{
};

TEST_P(AnalyzerOptionsRefuses, BadUsageWithAMessage)
{
    AnalyzerOptions options;
    juce::String error;
    EXPECT_FALSE(parse(GetParam(), options, error));
    EXPECT_TRUE(error.isNotEmpty());
}

// Refused: an empty command line, unknown option names and values, a bass weight above 1 or not a
// number, a negative key weight, and zero or non-numeric jobs. Also refused: a shard index of 0,
// above the count or without a slash, options missing their value, and two files with no format or
// with csv or chordpro.
INSTANTIATE_TEST_SUITE_P(CommandLines, AnalyzerOptionsRefuses,
                         ::testing::Values("", "--format xml a.wav", "--dictionary jazz a.wav",
                                           "--bass-weight 1.5 a.wav", "--bass-weight x a.wav", "--key H:maj a.wav",
                                           "--key C:dorian a.wav", "--key-weight -0.1 a.wav", "--jobs 0 a.wav",
                                           "--jobs many a.wav", "--shard 3/2 a.wav", "--shard 0/2 a.wav",
                                           "--shard 2 a.wav", "--frobnicate a.wav", "--beat-engine v6 a.wav",
                                           "--beat-engine a.wav", "--format", "a.wav b.wav", "--format csv a.wav b.wav",
                                           "--format json - a.wav -", "--format chordpro a.wav b.wav"));
