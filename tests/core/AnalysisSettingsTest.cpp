#include "core/AnalysisSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

TEST(AnalysisSettings, TheDefaultsPrintInTheVocabularyEveryFrontEndUses)
{
    EXPECT_EQ(AnalysisSettings().print(), "dictionary=extended beats=true beat_engine=v5 bass_weight=0.35 key=none "
                                          "key_weight=0.5 context=false merge=false alternatives=3");
}

// Each setting changed alone gives its own description, and each description reads back
// to the same settings.
TEST(AnalysisSettings, EverySettingChangesTheDescriptionAndReadsBack)
{
    const std::vector<std::function<void(AnalysisSettings&)>> changes = {
        [](AnalysisSettings&) {},
        [](AnalysisSettings& s) { s.decode.extendedDictionary = false; },
        [](AnalysisSettings& s) { s.decode.withInversions = true; },
        [](AnalysisSettings& s) { s.beats = false; },
        [](AnalysisSettings& s) { s.beatEngine = AnalysisCore::BeatEngineVersion::v3; },
        [](AnalysisSettings& s) { s.decode.bassWeight = 0.1f; },
        [](AnalysisSettings& s) { s.decode.bassWeight = 0.35000002f; }, // one float step away
        [](AnalysisSettings& s) { s.decode.keyRootPitchClass = 9, s.decode.keyIsMinor = true; },
        [](AnalysisSettings& s) { s.decode.keyRootPitchClass = 9; },
        [](AnalysisSettings& s) { s.decode.keyRootPitchClass = 10; },
        [](AnalysisSettings& s) { s.decode.keyWeight = 0.9f; },
        [](AnalysisSettings& s) { s.decode.merge = true; },
        [](AnalysisSettings& s) { s.decode.maxAlternatives = 0; },
    };
    std::set<std::string> printed;
    for (const auto& change : changes)
    {
        AnalysisSettings settings;
        change(settings);
        const auto text = settings.print();
        EXPECT_TRUE(printed.insert(text).second) << "twice: " << text;

        AnalysisSettings read;
        read.beats = ! settings.beats; // parse must set what print wrote, not keep this
        std::string error;
        ASSERT_TRUE(AnalysisSettings::parse(text, read, error)) << text << ": " << error;
        EXPECT_EQ(read.print(), text);
        EXPECT_EQ(read.decode.bassWeight, settings.decode.bassWeight) << text;
    }
}

TEST(AnalysisSettings, ParseRefusesUnknownNamesAndBadValuesAndKeepsTheSettings)
{
    const char* const bad[] = { "colour=red",      "dictionary=jazz", "beats=yes",       "beat_engine=v9",
                                "bass_weight=1.5", "bass_weight=",    "key=H:maj",       "key=C:dorian",
                                "key_weight=nan",  "merge=1",         "alternatives=-1", "alternatives=2x",
                                "dictionary" };
    for (const char* text : bad)
    {
        AnalysisSettings settings;
        settings.decode.merge = true;
        std::string error;
        EXPECT_FALSE(AnalysisSettings::parse(std::string("beats=false ") + text, settings, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(settings.beats) << text;
        EXPECT_TRUE(settings.decode.merge) << text;
    }
}

TEST(AnalysisSettings, TheBeatEngineVersionComesFromTheVariant)
{
    const auto v3 = AnalysisCore::beatEngineVersion(AnalysisCore::BeatEngineVersion::v3);
    const auto v4 = AnalysisCore::beatEngineVersion(AnalysisCore::BeatEngineVersion::v4);
    EXPECT_NE(v3, v4);
    EXPECT_EQ(v4.substr(v4.size() - 3), "-v4");
    EXPECT_EQ(v3.substr(0, v3.size() - 3), v4.substr(0, v4.size() - 3));
}
