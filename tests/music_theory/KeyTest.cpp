/*
 * Tests Key and KeyType. A parameterized suite covers all 30 major and natural minor keys from
 * seven flats to seven sharps. It works out each degree's expected triad and seventh chord by
 * stacking thirds from a hand-written scale, and checks names, scale degrees, numerals, and
 * relative and parallel keys. Other tests cover notes outside the scale, harmonic minor keys,
 * numeral chords, equality, and keys rooted on PitchClass::none.
 */
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/InvalidOperationException.h"
#include "music_theory/Key.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::splitWords;
using music_theory_test::throwsWithMessage;

namespace
{

// The message the Key tests expect whenever a note has to be computed from a none root.
const std::string notDefinedOnNone = "Operation is not defined on AlphabeticPitchClass::none.";

// Joins the chord's pitch class names with single spaces in chord order.
std::string tonesOf(const Chord& chord)
{
    std::string text;

    for (int i = 0; i < chord.getNumPitchClasses(); ++i)
        text += (i == 0 ? "" : " ") + chord.getPitchClass(i).getName();

    return text;
}

// Every key signature from seven flats to seven sharps, its scale written out by hand.
struct KeyCase
{
    const char* root;
    bool isMajor;
    const char* scale;
};

// Each line pairs a major key with its relative minor, which shares the same signature.
const KeyCase allKeys[] = {
    { "C", true, "C D E F G A B" },         { "A", false, "A B C D E F G" },
    { "G", true, "G A B C D E F#" },        { "E", false, "E F# G A B C D" },
    { "D", true, "D E F# G A B C#" },       { "B", false, "B C# D E F# G A" },
    { "A", true, "A B C# D E F# G#" },      { "F#", false, "F# G# A B C# D E" },
    { "E", true, "E F# G# A B C# D#" },     { "C#", false, "C# D# E F# G# A B" },
    { "B", true, "B C# D# E F# G# A#" },    { "G#", false, "G# A# B C# D# E F#" },
    { "F#", true, "F# G# A# B C# D# E#" },  { "D#", false, "D# E# F# G# A# B C#" },
    { "C#", true, "C# D# E# F# G# A# B#" }, { "A#", false, "A# B# C# D# E# F# G#" },
    { "F", true, "F G A Bb C D E" },        { "D", false, "D E F G A Bb C" },
    { "Bb", true, "Bb C D Eb F G A" },      { "G", false, "G A Bb C D Eb F" },
    { "Eb", true, "Eb F G Ab Bb C D" },     { "C", false, "C D Eb F G Ab Bb" },
    { "Ab", true, "Ab Bb C Db Eb F G" },    { "F", false, "F G Ab Bb C Db Eb" },
    { "Db", true, "Db Eb F Gb Ab Bb C" },   { "Bb", false, "Bb C Db Eb F Gb Ab" },
    { "Gb", true, "Gb Ab Bb Cb Db Eb F" },  { "Eb", false, "Eb F Gb Ab Bb Cb Db" },
    { "Cb", true, "Cb Db Eb Fb Gb Ab Bb" }, { "Ab", false, "Ab Bb Cb Db Eb Fb Gb" },
};

class KeysOfAllSignatures : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeysOfAllSignatures, SpellTheScaleAndTheChordsOnEachDegree)
{
    const auto [rootName, isMajor, scaleText] = GetParam();
    const Key key(PitchClass(rootName), isMajor ? KeyType::major : KeyType::minor);
    const auto scale = splitWords(scaleText);
    const auto triadQualities = splitWords(isMajor ? "maj min min maj maj min dim" : "min dim maj min min maj maj");
    const auto tetradQualities =
        splitWords(isMajor ? "maj7 min7 min7 maj7 7 min7 hdim7" : "min7 hdim7 maj7 min7 min7 maj7 7");

    EXPECT_EQ(key.getName(), std::string(rootName) + (isMajor ? ":maj" : ":min"));
    ASSERT_EQ(key.getNumPitches(), 7);

    for (int degree = 1; degree <= 7; ++degree)
    {
        // step(k) picks the tone k thirds above the current degree. Each third is two scale steps,
        // and % 7 wraps past the seventh degree. In C major on degree 6 this gives scale[5],
        // scale[0], scale[2]: A C E.
        const auto step = [&](int thirds) { return scale[static_cast<size_t>(degree - 1 + 2 * thirds) % 7]; };
        const auto index = static_cast<size_t>(degree - 1);

        SCOPED_TRACE(key.getName() + " degree " + std::to_string(degree));

        EXPECT_EQ(key.getPitchClassAt(degree).getName(), scale[index]);
        EXPECT_EQ(key.getScaleDegreeFor(PitchClass(scale[index])), ScaleDegree(degree));
        // The expected numeral comes from the key type's own scale, not from a hard-coded list.
        EXPECT_EQ(key.getNumeral(PitchClass(scale[index])), key.getKeyType().getScale().getNumeralAt(degree));

        const auto triad = key.getTriadAt(degree);
        EXPECT_EQ(triad.getName(), scale[index] + ":" + triadQualities[index]);
        EXPECT_EQ(tonesOf(triad), step(0) + " " + step(1) + " " + step(2));

        const auto tetrad = key.getTetradAt(degree);
        EXPECT_EQ(tetrad.getName(), scale[index] + ":" + tetradQualities[index]);
        EXPECT_EQ(tonesOf(tetrad), step(0) + " " + step(1) + " " + step(2) + " " + step(3));
    }

    // The relative minor sits on the sixth degree, the relative major on the third.
    EXPECT_EQ(key.getRelativeKey().getName(), isMajor ? scale[5] + ":min" : scale[2] + ":maj");
    // Taking the relative key twice must return the original key.
    EXPECT_EQ(key.getRelativeKey().getRelativeKey(), key);
    EXPECT_EQ(key.getParallelKey().getName(), std::string(rootName) + (isMajor ? ":min" : ":maj"));
}

INSTANTIATE_TEST_SUITE_P(MajorAndMinor, KeysOfAllSignatures, ::testing::ValuesIn(allKeys));

//==============================================================================
TEST(Key, DegreesAndNumeralsOfNotesOutsideTheScale)
{
    const Key cMajor(PitchClass::C, KeyType::major);

    // A note outside the scale takes the degree of its letter, so Eb is III and B# is VII.
    EXPECT_EQ(cMajor.getScaleDegreeFor(PitchClass::E), ScaleDegree::III);
    EXPECT_EQ(cMajor.getScaleDegreeFor(PitchClass::EFlat), ScaleDegree::III);
    EXPECT_EQ(cMajor.getScaleDegreeFor(PitchClass::BSharp), ScaleDegree::VII);
    // A numeral adds the accidental that the degree alone does not show, so F# in C major is
    // IVSharp.
    EXPECT_EQ(cMajor.getNumeral(PitchClass::FSharp), Numeral::IVSharp);
    EXPECT_EQ(cMajor.getNumeral(PitchClass::GFlat), Numeral::VFlat);
    EXPECT_EQ(cMajor.getNumeral(PitchClass::EFlat), Numeral::IIIFlat);
    // Cb is one semitone below C, which wraps to 11 on degree I. This numeral's name reads "VII".
    EXPECT_EQ(cMajor.getNumeral(PitchClass::CFlat), Numeral(ScaleDegree::I, 11));
    EXPECT_EQ(cMajor.getNumeral(PitchClass::CFlat).getName(), "VII");
    EXPECT_EQ(Key(PitchClass::G, KeyType::major).getPitchClassAt(ScaleDegree::VII), PitchClass::FSharp);
    EXPECT_EQ(Key(PitchClass::C, KeyType::minor).getPitchClassAt(ScaleDegree::III), PitchClass::EFlat);
}

TEST(Key, OtherKeyTypesAndNumeralChords)
{
    // A key type can be built from any diatonic scale with its own shorthand, and that shorthand
    // appears in the key's name.
    const KeyType harmonicMinor("harmmin", DiatonicScale::harmonicMinor);
    const Key aHarmonic(PitchClass::A, harmonicMinor);
    const Key bFlatHarmonic(PitchClass::BFlat, harmonicMinor);

    EXPECT_EQ(bFlatHarmonic.getName(), "Bb:harmmin");
    EXPECT_EQ(aHarmonic.getTetradAt(ScaleDegree::V).getName(), "E:7");
    EXPECT_EQ(tonesOf(aHarmonic.getTetradAt(ScaleDegree::VII)), "G# B D F");
    EXPECT_EQ(aHarmonic.getTetradAt(ScaleDegree::VII).getName(), "G#:dim7");
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>([&] { aHarmonic.getTetradAt(ScaleDegree::I); },
                                                            "One or more argument was invalid."));

    // The relative and parallel keys of a harmmin key are named as plain major keys.
    EXPECT_EQ(Key(PitchClass::E, harmonicMinor).getRelativeKey().getName(), "G:maj");
    EXPECT_EQ(Key(PitchClass::E, harmonicMinor).getParallelKey().getName(), "E:maj");

    const Key cMajor(PitchClass::C, KeyType::major);
    // getChord applies the numeral's alteration to the key's degree. In Eb major, VIFlat lowers C
    // to Cb instead of respelling it as B.
    EXPECT_EQ(cMajor.getChord(NumeralChord(Numeral::VIIFlat, ChordType::major)).getName(), "Bb:maj");
    EXPECT_EQ(cMajor.getChord(NumeralChord(Numeral::IVSharp, ChordType::halfDiminishedSeventh)).getName(), "F#:hdim7");
    EXPECT_EQ(
        Key(PitchClass::EFlat, KeyType::major).getChord(NumeralChord(Numeral::VIFlat, ChordType::major)).getName(),
        "Cb:maj");
}

TEST(Key, EqualityComparesSpellingAndKeyType)
{
    const Key cMajor(PitchClass::C, KeyType::major);

    // Key equality needs the same spelled root, the same shorthand and the same scale. B# major
    // differs from C major, and so do keys whose type has a different shorthand or a different
    // scale.
    EXPECT_EQ(cMajor, Key(PitchClass::C, KeyType("maj", DiatonicScale::major)));
    EXPECT_NE(cMajor, Key(PitchClass::BSharp, KeyType::major));
    EXPECT_NE(cMajor, Key(PitchClass::C, KeyType::minor));
    EXPECT_NE(cMajor, Key(PitchClass::C, KeyType("ionian", DiatonicScale::major)));
    EXPECT_NE(cMajor, Key(PitchClass::C, KeyType("maj", DiatonicScale::melodicMinor)));

    EXPECT_EQ(KeyType::major.getShorthand(), "maj");
    EXPECT_EQ(KeyType::minor.getShorthand(), "min");
    // Casting to Scale compares the minor key type's scale as a Scale, against the aeolian minor.
    EXPECT_EQ(static_cast<const Scale&>(KeyType::minor.getScale()), DiatonicScale::aeolicMinor);
}

TEST(Key, AKeyWithoutARootHasANameButNoNotes)
{
    const Key noKey(PitchClass::none, KeyType::major);

    // A key without a root still has a name, made from "none" and the type's shorthand.
    EXPECT_EQ(noKey.getName(), "none:maj");
    EXPECT_EQ(Key(PitchClass::none, KeyType::minor).getName(), "none:min");
    EXPECT_TRUE(
        throwsWithMessage<InvalidOperationException>([&] { noKey.getPitchClassAt(ScaleDegree::I); }, notDefinedOnNone));
    EXPECT_TRUE(
        throwsWithMessage<InvalidOperationException>([&] { noKey.getTriadAt(ScaleDegree::II); }, notDefinedOnNone));
    EXPECT_TRUE(
        throwsWithMessage<InvalidOperationException>([&] { noKey.getTetradAt(ScaleDegree::V); }, notDefinedOnNone));
    EXPECT_TRUE(throwsWithMessage<InvalidOperationException>([&] { noKey.getRelativeKey(); }, notDefinedOnNone));
    // The parallel key only swaps the key type, so it works without a root. The relative key needs
    // a note from the scale, so it throws.
    EXPECT_EQ(noKey.getParallelKey().getName(), "none:min");
}

} // namespace
