/*
 * Checks that AnalysisSettings prints every setting as one space-separated line of name=value
 * pairs, reads that line back through parse, and changes single settings through set, which
 * explains any refusal in words that depend on the setting. The round-trip test pairs print with
 * parse, so each single change must print uniquely and read back to the same text. A failed parse
 * or set must leave the target settings untouched. Further cases cover beat engine names, the two
 * spellings of a key root, and the three-way context choice, whose printed value depends on the
 * dictionary.
 */
#include "core/AnalysisSettings.h"

#include "core/AnalysisCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

TEST(AnalysisSettings, TheDefaultsPrintInTheVocabularyEveryFrontEndUses)
{
    // The defaults print every field in a fixed order: the extended dictionary, beats on with the
    // v5 engine, no key, context and merge off, and three alternatives.
    EXPECT_EQ(AnalysisSettings().print(), "dictionary=extended beats=true beat_engine=v5 bass_weight=0.35 key=none "
                                          "key_weight=0.5 context=false merge=false alternatives=3");
}

// Each setting changed alone gives its own description, and each description reads back
// to the same settings.
TEST(AnalysisSettings, EverySettingChangesTheDescriptionAndReadsBack)
{
    // Each lambda makes one change to default settings. The first makes none, so the defaults take
    // part in the round trip too. The 0.35000002f entry sits one float step from the default 0.35,
    // so print must write enough digits to keep the two apart. Two entries use the comma operator
    // to set two fields in one statement.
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
        [](AnalysisSettings& s) { s.decode.context = ContextDecoding::on; },
        [](AnalysisSettings& s) { s.decode.withInversions = true, s.decode.context = ContextDecoding::off; },
        [](AnalysisSettings& s) { s.decode.merge = true; },
        [](AnalysisSettings& s) { s.decode.maxAlternatives = 0; },
    };
    // Collects every printed text. A repeated text means two different settings print alike.
    std::set<std::string> printed;
    for (const auto& change : changes)
    {
        AnalysisSettings settings;
        change(settings);
        const auto text = settings.print();
        // insert reports false in .second when the text is already in the set.
        EXPECT_TRUE(printed.insert(text).second) << "twice: " << text;

        AnalysisSettings read;
        // Flipping beats before parsing means a parse that skipped the beats field would leave a
        // value that prints differently, which the comparison two lines below would catch.
        read.beats = ! settings.beats; // parse must set what print wrote, not keep this
        std::string error;
        ASSERT_TRUE(AnalysisSettings::parse(text, read, error)) << text << ": " << error;
        EXPECT_EQ(read.print(), text);
        // Compares the float itself, so parse must return the exact float that was printed, not
        // just one that prints the same.
        EXPECT_EQ(read.decode.bassWeight, settings.decode.bassWeight) << text;
    }
}

TEST(AnalysisSettings, ParseRefusesUnknownNamesAndBadValuesAndKeepsTheSettings)
{
    // Each text follows a valid beats=false (see the parse call below). The list includes a bare
    // name without '=', an empty value, an out-of-range number, a suffix after digits, NaN and a
    // negative count.
    const char* const bad[] = { "colour=red",      "dictionary=jazz", "beats=yes",       "beat_engine=v9",
                                "bass_weight=1.5", "bass_weight=",    "key=H:maj",       "key=C:dorian",
                                "key_weight=nan",  "merge=1",         "alternatives=-1", "alternatives=2x",
                                "context=yes",     "dictionary" };
    for (const char* text : bad)
    {
        AnalysisSettings settings;
        // merge is set away from its default so the checks below can show that a failed parse
        // changed nothing already set.
        settings.decode.merge = true;
        std::string error;
        EXPECT_FALSE(AnalysisSettings::parse(std::string("beats=false ") + text, settings, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // beats staying true shows that the valid beats=false before the bad field was not
        // applied, so parse checks the whole text before it changes anything.
        EXPECT_TRUE(settings.beats) << text;
        EXPECT_TRUE(settings.decode.merge) << text;
    }
}

TEST(AnalysisSettings, TheBeatEngineVersionComesFromTheVariant)
{
    // The v4 string must end in "-v4", and everything before the last three characters must match
    // the v3 string, so the variant changes only that suffix.
    const auto v3 = AnalysisCore::beatEngineVersion(AnalysisCore::BeatEngineVersion::v3);
    const auto v4 = AnalysisCore::beatEngineVersion(AnalysisCore::BeatEngineVersion::v4);
    EXPECT_NE(v3, v4);
    EXPECT_EQ(v4.substr(v4.size() - 3), "-v4");
    EXPECT_EQ(v3.substr(0, v3.size() - 3), v4.substr(0, v4.size() - 3));
}

TEST(AnalysisSettings, BeatEngineVersionNames)
{
    struct Case
    {
        const char* text;
        bool accepted;
        BeatEngineVersion version;
    };
    // Accepted names are vN or the bare digit N for 3 to 5. Matching is case-sensitive, so V4 is
    // refused. The expected version v3 on refused rows is the preset value, which a refusal must
    // leave in place.
    const Case cases[] = { { "v3", true, BeatEngineVersion::v3 },  { "3", true, BeatEngineVersion::v3 },
                           { "v4", true, BeatEngineVersion::v4 },  { "4", true, BeatEngineVersion::v4 },
                           { "v5", true, BeatEngineVersion::v5 },  { "5", true, BeatEngineVersion::v5 },
                           { "V4", false, BeatEngineVersion::v3 }, { "v6", false, BeatEngineVersion::v3 },
                           { "", false, BeatEngineVersion::v3 } };
    for (const auto& c : cases)
    {
        AnalysisSettings settings;
        // Starting at v3 rather than the default v5 makes an accepted v5 show up as a change.
        settings.beatEngine = BeatEngineVersion::v3;
        std::string refusal;
        EXPECT_EQ(settings.set("beat_engine", c.text, refusal), c.accepted) << c.text;
        EXPECT_EQ(settings.beatEngine, c.version) << c.text;
        // set returns true exactly when it leaves the refusal empty.
        EXPECT_EQ(refusal.empty(), c.accepted) << c.text;
    }
    EXPECT_EQ(AnalysisSettings().beatEngine, BeatEngineVersion::v5);
    // AnalysisCore starts with the same default engine as a fresh AnalysisSettings.
    EXPECT_EQ(AnalysisCore().settings().beatEngine, BeatEngineVersion::v5);
}

// A key reads in either spelling of its root and prints as the key estimate names it, so a
// key given, stored and read back names one key one way in every front end.
TEST(AnalysisSettings, KeysReadInEitherSpellingAndPrintAsTheKeyEstimateSpellsThem)
{
    struct Case
    {
        const char* typed;
        int root;
        bool minor;
        const char* printed;
    };
    // Sharp and flat spellings give the same pitch class, counted from C as 0, and Cb wraps round
    // to 11. The printed spelling depends on the mode: pitch class 3 prints as Eb in minor, 1
    // prints as Db in major but C# in minor, and 8 prints as G# in minor. Both auto and none store
    // root -1.
    const Case cases[] = {
        { "D#:min", 3, true, "Eb:min" },  { "Eb:min", 3, true, "Eb:min" }, { "A#:maj", 10, false, "Bb:maj" },
        { "C#:maj", 1, false, "Db:maj" }, { "C#:min", 1, true, "C#:min" }, { "Ab:min", 8, true, "G#:min" },
        { "F#:maj", 6, false, "F#:maj" }, { "A:min", 9, true, "A:min" },   { "Cb:maj", 11, false, "B:maj" },
        { "auto", -1, false, "auto" },    { "none", -1, false, "none" },
    };
    for (const auto& c : cases)
    {
        AnalysisSettings settings;
        std::string refusal;
        ASSERT_TRUE(settings.set("key", c.typed, refusal)) << c.typed << ": " << refusal;
        EXPECT_EQ(settings.decode.keyRootPitchClass, c.root) << c.typed;
        EXPECT_EQ(settings.decode.keyIsMinor, c.minor) << c.typed;
        EXPECT_EQ(AnalysisSettings::keyName(settings.decode), c.printed) << c.typed;
    }
    // Every key the settings can name prints as the engine's key label.
    for (int root = 0; root < 12; ++root)
        for (bool minor : { false, true })
        {
            DecodeSettings key;
            key.keyRootPitchClass = root;
            key.keyIsMinor = minor;
            AnalysisSettings read;
            std::string refusal;
            // Feeds the printed name of every one of the 24 keys back into set, so each key
            // round-trips.
            ASSERT_TRUE(read.set("key", AnalysisSettings::keyName(key), refusal)) << refusal;
            EXPECT_EQ(read.decode.keyRootPitchClass, root);
            EXPECT_EQ(read.decode.keyIsMinor, minor);
        }
}

// One refusal per setting, naming it as the front end spells it, the value as given.
TEST(AnalysisSettings, EachSettingRefusesInItsOwnWordsAndStaysUnchanged)
{
    struct Case
    {
        const char* name;
        const char* value;
        const char* spelledAs;
        const char* refusal;
    };
    // The fourth argument of set is the name used in the refusal. When it is empty, the setting's
    // own name is used, as in the nan, merge and alternatives rows. The dictionary refusal quotes
    // only the value. A hexadecimal "0x.8" is refused as not a number, and alternatives allows at
    // most 64.
    const Case cases[] = {
        { "dictionary", "jazz", "--dictionary", "unknown dictionary 'jazz' (majmin, extended or inversions)" },
        { "beat_engine", "v9", "--beat-engine", "--beat-engine needs v3, v4 or v5, not 'v9'" },
        { "bass_weight", "1.5", "bass_weight", "bass_weight needs a number from 0 to 1, not '1.5'" },
        { "key_weight", "0x.8", "--key-weight", "--key-weight needs a number from 0 to 1, not '0x.8'" },
        { "key_weight", "nan", "", "key_weight needs a number from 0 to 1, not 'nan'" },
        { "key", "H:min", "--key", "--key needs ROOT:maj or ROOT:min (e.g. A:min, F#:maj) or auto, not 'H:min'" },
        { "key", "A", "key", "key needs ROOT:maj or ROOT:min (e.g. A:min, F#:maj) or auto, not 'A'" },
        { "key", ":min", "key", "key needs ROOT:maj or ROOT:min (e.g. A:min, F#:maj) or auto, not ':min'" },
        { "merge", "1", "", "merge needs true or false, not '1'" },
        { "context", "On", "--context", "--context needs auto, on or off, not 'On'" },
        { "alternatives", "65", "", "alternatives needs a whole number from 0 to 64, not '65'" },
        { "colour", "red", "--colour", "unknown setting '--colour'" },
    };
    for (const auto& c : cases)
    {
        AnalysisSettings settings;
        // A non-default key makes the before text include a key, so a failed set that reset the
        // key would change the print.
        settings.decode.keyRootPitchClass = 2;
        const auto before = settings.print();
        std::string refusal;
        EXPECT_FALSE(settings.set(c.name, c.value, refusal, c.spelledAs)) << c.name << "=" << c.value;
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(settings.print(), before);
    }
}

// Decoding in context as chosen (auto, on, off, or true and false as stored analyses say it)
// and as printed: the decoding used, which for auto depends on the dictionary.
TEST(AnalysisSettings, ContextIsChosenInThreeWaysAndPrintsTheDecodingUsed)
{
    struct Case
    {
        const char* typed;
        ContextDecoding context;
        // The three strings follow the order of dictionaryNames, which is asserted below to hold
        // three names.
        const char* printedWith[3]; // majmin, extended, inversions
    };
    const Case cases[] = {
        { "auto", ContextDecoding::automatic, { "false", "false", "true" } },
        { "on", ContextDecoding::on, { "true", "true", "true" } },
        { "off", ContextDecoding::off, { "false", "false", "false" } },
        { "true", ContextDecoding::on, { "true", "true", "true" } },
        { "false", ContextDecoding::off, { "false", "false", "false" } },
    };
    const auto dictionaries = AnalysisSettings::dictionaryNames();
    ASSERT_EQ(dictionaries.size(), 3u);
    for (const auto& c : cases)
        for (size_t d = 0; d < dictionaries.size(); ++d)
        {
            AnalysisSettings settings;
            std::string refusal;
            ASSERT_TRUE(settings.set("dictionary", dictionaries[d], refusal)) << refusal;
            // Presets context to a value other than the one expected, so a set that did nothing
            // fails the check on decode.context below.
            settings.decode.context = c.context == ContextDecoding::on ? ContextDecoding::off : ContextDecoding::on;
            ASSERT_TRUE(settings.set("context", c.typed, refusal)) << c.typed << ": " << refusal;
            EXPECT_EQ(settings.decode.context, c.context) << c.typed;
            const auto expected = std::string("context=") + c.printedWith[d];
            // print writes the decoding actually used, never auto. Automatic prints true only with
            // the inversions dictionary.
            EXPECT_NE(settings.print().find(expected), std::string::npos) << c.typed << " " << dictionaries[d];

            // What was printed reads back as the decoding it names.
            AnalysisSettings read;
            std::string error;
            ASSERT_TRUE(AnalysisSettings::parse(settings.print(), read, error)) << error;
            // The printed true or false reads back as on or off. The read settings can therefore
            // store on where the original stored automatic, so only inContext() has to match.
            EXPECT_EQ(read.decode.inContext(), settings.decode.inContext()) << c.typed << " " << dictionaries[d];
        }
    EXPECT_EQ(AnalysisSettings().decode.context, ContextDecoding::automatic);
    // Each name listed by contextNames must be accepted by set and given back unchanged by
    // contextName.
    for (const auto& name : AnalysisSettings::contextNames())
    {
        AnalysisSettings settings;
        std::string refusal;
        ASSERT_TRUE(settings.set("context", name, refusal)) << refusal;
        EXPECT_EQ(AnalysisSettings::contextName(settings.decode.context), name);
    }
}
