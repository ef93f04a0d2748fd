/*
 * Tests key-aware spelling, which rewrites sharp-only chord labels with the letters and
 * accidentals of a key's signature, names keys, and reads chords as Roman numerals. Pitch classes
 * for each degree are built here from a tonic plus major or natural-minor semitone steps, and
 * sharp names feed spellLabel as the engine's labels. A tonic of -1 or 12 gives an empty name or
 * leaves the label as it was.
 */
#include "chord_engine/KeySpelling.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using namespace LumoGlobals;

// Sharp-only names by pitch class, used to build input labels in the engine's spelling.
const char* const kSharpLabels[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const int kMajorSteps[7] = { 0, 2, 4, 5, 7, 9, 11 };
// Natural minor lowers the 3rd, 6th and 7th. For example, tonic 10 plus step 8 gives (10 + 8) % 12
// = 6, which is spelled Gb in Bb minor.
const int kMinorSteps[7] = { 0, 2, 3, 5, 7, 8, 10 };
}

TEST(KeySpelling, DiatonicChordsAreSpelledWithTheKeysAccidentals)
{
    struct Case
    {
        int tonic;
        bool isMinor;
        std::vector<std::string> roots; // degrees I..VII
    };
    const std::vector<Case> cases {
        { 5, false, { "F", "G", "A", "Bb", "C", "D", "E" } },
        { 6, false, { "F#", "G#", "A#", "B", "C#", "D#", "E#" } },
        { 1, false, { "Db", "Eb", "F", "Gb", "Ab", "Bb", "C" } },
        { 11, false, { "B", "C#", "D#", "E", "F#", "G#", "A#" } },
        { 3, true, { "Eb", "F", "Gb", "Ab", "Bb", "Cb", "Db" } },
        { 8, true, { "G#", "A#", "B", "C#", "D#", "E", "F#" } },
        { 2, true, { "D", "E", "F", "G", "A", "Bb", "C" } },
        { 10, true, { "Bb", "C", "Db", "Eb", "F", "Gb", "Ab" } },
    };
    for (const auto& c : cases)
    {
        const auto* steps = c.isMinor ? kMinorSteps : kMajorSteps;
        for (int degree = 0; degree < 7; ++degree)
        {
            // The modulo wraps past B. For example, tonic 11 plus step 11 gives 10, the A# of B
            // major.
            const int pitchClass = (c.tonic + steps[degree]) % 12;
            EXPECT_EQ(KeySpelling::spellLabel(std::string(kSharpLabels[pitchClass]) + ":maj", c.tonic, c.isMinor),
                      c.roots[(size_t) degree] + ":maj")
                << KeySpelling::keyName(c.tonic, c.isMinor) << " degree " << degree + 1;
        }
    }
}

// For all 24 keys, the seven degrees must use seven different letters and never mix sharps with
// flats.
TEST(KeySpelling, EveryKeyUsesSevenLettersAndOneKindOfAccidental)
{
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (bool isMinor : { false, true })
        {
            const auto* steps = isMinor ? kMinorSteps : kMajorSteps;
            std::set<char> letters;
            bool hasSharp = false, hasFlat = false;
            for (int degree = 0; degree < 7; ++degree)
            {
                const auto name = KeySpelling::spellPitchClass((tonic + steps[degree]) % 12, tonic, isMinor);
                ASSERT_FALSE(name.empty());
                letters.insert(name[0]);
                hasSharp = hasSharp || name.find('#') != std::string::npos;
                // The search starts at index 1 so that the letter B itself is not counted as a
                // flat.
                hasFlat = hasFlat || name.find('b', 1) != std::string::npos;
            }
            EXPECT_EQ(letters.size(), 7u) << KeySpelling::keyName(tonic, isMinor);
            EXPECT_FALSE(hasSharp && hasFlat) << KeySpelling::keyName(tonic, isMinor);
        }
    }
}

// keyName picks the enharmonic spelling per mode: pitch class 1 is Db in major but C# in minor.
// Tonics outside 0 to 11 give an empty string.
TEST(KeySpelling, KeysAreNamedAsTheirSignaturesWriteThem)
{
    EXPECT_EQ(KeySpelling::keyName(5, false), "F major");
    EXPECT_EQ(KeySpelling::keyName(6, false), "F# major");
    EXPECT_EQ(KeySpelling::keyName(1, false), "Db major");
    EXPECT_EQ(KeySpelling::keyName(1, true), "C# minor");
    EXPECT_EQ(KeySpelling::keyName(3, true), "Eb minor");
    EXPECT_EQ(KeySpelling::keyName(8, true), "G# minor");
    EXPECT_EQ(KeySpelling::keyLabel(10, false), "Bb:maj");
    EXPECT_EQ(KeySpelling::keyName(-1, false), "");
    EXPECT_EQ(KeySpelling::keyName(12, true), "");
}

// Chromatic roots take the flat side in C major (bVII, bVI, bII) unless the key's own signature
// has the sharp. Text after the slash is kept as written, "N" passes through, and a missing key
// returns the label unchanged.
TEST(KeySpelling, ChromaticRootsAndOtherLabels)
{
    struct Case
    {
        const char* label;
        int tonic;
        bool isMinor;
        const char* expected;
    };
    const std::vector<Case> cases {
        { "A#:maj", 5, false, "Bb:maj" },     // IV in F major
        { "A#:maj", 6, false, "A#:maj" },     // III in F# major
        { "A#:maj", 0, false, "Bb:maj" },     // borrowed bVII in C major
        { "G#:maj", 0, false, "Ab:maj" },     // bVI
        { "C#:maj", 0, false, "Db:maj" },     // Neapolitan bII
        { "F#:dim7", 0, false, "F#:dim7" },   // #iv°7
        { "E:maj", 0, true, "E:maj" },        // Picardy-coloured III in C minor
        { "B:dim", 0, true, "B:dim" },        // leading tone in C minor
        { "D#:maj/3", 8, false, "Eb:maj/3" }, // the bass degree stays as it is
        { "D#:min7/b7", 6, false, "D#:min7/b7" },
        { "N", 5, false, "N" },
        { "A#:maj", -1, false, "A#:maj" }, // no key: the engine's label
        { "E:maj", 1, false, "E:maj" },    // bIII of Db is Fb, written E
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeySpelling::spellLabel(c.label, c.tonic, c.isMinor), c.expected) << c.label << " in " << c.tonic;
}

// Case follows the chord's third and suffixes mark quality (7, maj7, add6, +, ø7, °). A bass on
// the third, fifth or seventh adds figures 6, 64, 65, 43 or 42, and roots off the scale get a b
// prefix. In minor, the raised V and vii° of harmonic minor and the dorian IV read without
// accidentals.
TEST(KeySpelling, NumeralsReadTheChordInTheKey)
{
    struct Case
    {
        PitchClass root;
        ChordType type;
        PitchClass bass;
        int tonic;
        bool isMinor;
        const char* expected;
    };
    const std::vector<Case> cases {
        { kPitchClassC, kChordTypeMajor, kPitchClassC, 0, false, "I" },
        { kPitchClassD, kChordTypeMinor, kPitchClassD, 0, false, "ii" },
        { kPitchClassE, kChordTypeMinor, kPitchClassE, 0, false, "iii" },
        { kPitchClassF, kChordTypeMajor, kPitchClassF, 0, false, "IV" },
        { kPitchClassG, kChordTypeSeventh, kPitchClassG, 0, false, "V7" },
        { kPitchClassA, kChordTypeMinor, kPitchClassA, 0, false, "vi" },
        { kPitchClassB, kChordTypeHalfDiminishedSeventh, kPitchClassB, 0, false, "viiø7" },
        { kPitchClassASharp, kChordTypeMajor, kPitchClassASharp, 0, false, "bVII" },
        { kPitchClassF, kChordTypeMinor, kPitchClassF, 0, false, "iv" },
        { kPitchClassGSharp, kChordTypeMajor, kPitchClassGSharp, 0, false, "bVI" },
        { kPitchClassC, kChordTypeMajorSeventh, kPitchClassC, 0, false, "Imaj7" },
        { kPitchClassC, kChordTypeMajorSixth, kPitchClassC, 0, false, "Iadd6" },
        { kPitchClassC, kChordTypeAugmented, kPitchClassC, 0, false, "I+" },
        { kPitchClassC, kChordTypeMajor, kPitchClassE, 0, false, "I6" },
        { kPitchClassD, kChordTypeMinor, kPitchClassA, 0, false, "ii64" },
        { kPitchClassG, kChordTypeSeventh, kPitchClassB, 0, false, "V65" },
        { kPitchClassG, kChordTypeSeventh, kPitchClassD, 0, false, "V43" },
        { kPitchClassG, kChordTypeSeventh, kPitchClassF, 0, false, "V42" },
        // Bb major: the same degrees on another tonic.
        { kPitchClassDSharp, kChordTypeMajor, kPitchClassDSharp, 10, false, "IV" },
        { kPitchClassF, kChordTypeSeventh, kPitchClassF, 10, false, "V7" },
        // A minor: major V and the leading-tone chord of the harmonic minor, the natural
        // minor's III, VI, VII, and the dorian's major IV.
        { kPitchClassA, kChordTypeMinor, kPitchClassA, 9, true, "i" },
        { kPitchClassE, kChordTypeMajor, kPitchClassE, 9, true, "V" },
        { kPitchClassE, kChordTypeMinor, kPitchClassE, 9, true, "v" },
        { kPitchClassGSharp, kChordTypeDiminishedSeventh, kPitchClassGSharp, 9, true, "vii°7" },
        { kPitchClassC, kChordTypeMajor, kPitchClassC, 9, true, "III" },
        { kPitchClassF, kChordTypeMajor, kPitchClassF, 9, true, "VI" },
        { kPitchClassG, kChordTypeMajor, kPitchClassG, 9, true, "VII" },
        { kPitchClassD, kChordTypeMajor, kPitchClassD, 9, true, "IV" },
        { kPitchClassB, kChordTypeDiminished, kPitchClassB, 9, true, "ii°" },
        { kPitchClassASharp, kChordTypeMajor, kPitchClassASharp, 9, true, "bII" },
        // No chord, or no key: no numeral.
        { kPitchClassNone, kChordTypeNone, kPitchClassNone, 0, false, "" },
        { kPitchClassC, kChordTypeMajor, kPitchClassC, -1, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeySpelling::numeral(c.root, c.type, c.bass, c.tonic, c.isMinor), c.expected)
            << c.root << " type " << c.type << " bass " << c.bass << " in " << c.tonic << (c.isMinor ? "m" : "");
    // The chord's own bass is read the same way.
    EXPECT_EQ(KeySpelling::numeral(Chord(kPitchClassG, kChordTypeSeventh, kPitchClassF), 0, false), "V42");
    // A default Chord gives no numeral, as the none row in the table does.
    EXPECT_EQ(KeySpelling::numeral(Chord(), 0, false), "");
}
