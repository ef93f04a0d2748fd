/*
 * Tests Chord with GoogleTest: how chord tones are spelled on many roots, membership, index
 * bounds, equality versus enharmonic equivalence, and name formatting. The parameterized suites
 * send each ToneCase row through typeByShorthand, which finds the chord type in the AllChordTypes
 * registry, and through tonesOf, which joins the chord's pitch class names with spaces so one
 * exact string comparison covers both order and spelling. The last test builds a chord for every
 * registry type on nineteen roots. It turns each chord into a name with getName and parses the
 * name back into a chord. The anonymous namespace gives these helpers internal linkage, so
 * KeyTest's own tonesOf does not clash with this one.
 */
#include "music_theory/AllChordTypes.h"
#include "music_theory/Chord.h"
#include "music_theory/InvalidOperationException.h"
#include "music_theory/OutOfRangeException.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::splitWords;
using music_theory_test::throwsWithMessage;

namespace
{

// Searches the whole registry in order. isAny selects all 18 types, N included. The first type
// whose shorthand matches is returned by reference.
const ChordType& typeByShorthand(const std::string& shorthand)
{
    for (const auto* type : AllChordTypes::list(AllChordTypes::isAny))
        if (type->getShorthand() == shorthand)
            return *type;

    // An unregistered shorthand throws instead of returning a fallback type, so a mistyped test
    // row fails loudly when the chord is built.
    throw std::runtime_error("no chord type " + shorthand);
}

// Walks indices 0 to getNumPitchClasses()-1 in chord order. For C maj this gives "C E G".
std::string tonesOf(const Chord& chord)
{
    std::string text;

    for (int i = 0; i < chord.getNumPitchClasses(); ++i)
        text += (i == 0 ? "" : " ") + chord.getPitchClass(i).getName();

    return text;
}

// Chord tones spelled as in any harmony textbook, root first.
struct ToneCase
{
    const char* root;
    const char* shorthand;
    const char* tones;
};

class ChordTones : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(ChordTones, AreSpelledFromTheRoot)
{
    const auto [root, shorthand, tones] = GetParam();
    // If the shorthand is unknown, typeByShorthand throws here and only this parameter case fails.
    const Chord chord(PitchClass(root), typeByShorthand(shorthand));

    EXPECT_EQ(tonesOf(chord), tones);

    // Second check: each expected name, parsed back, must be reported present by contains. The
    // streamed tone shows which one is missing.
    for (const auto& tone : splitWords(tones))
        EXPECT_TRUE(chord.contains(PitchClass(tone))) << tone;
}

// On C the tones keep the letters of stacked thirds, not just the right semitones. For example,
// dim7 ends in Bbb, the seventh letter above C lowered twice, not A.
INSTANTIATE_TEST_SUITE_P(OnC, ChordTones,
                         ::testing::Values(ToneCase { "C", "5", "C G" }, ToneCase { "C", "maj", "C E G" },
                                           ToneCase { "C", "min", "C Eb G" }, ToneCase { "C", "dim", "C Eb Gb" },
                                           ToneCase { "C", "aug", "C E G#" }, ToneCase { "C", "sus2", "C D G" },
                                           ToneCase { "C", "sus4", "C F G" }, ToneCase { "C", "maj7", "C E G B" },
                                           ToneCase { "C", "min7", "C Eb G Bb" }, ToneCase { "C", "7", "C E G Bb" },
                                           ToneCase { "C", "dim7", "C Eb Gb Bbb" },
                                           ToneCase { "C", "hdim7", "C Eb Gb Bb" }, ToneCase { "C", "maj6", "C E G A" },
                                           ToneCase { "C", "min6", "C Eb G A" }, ToneCase { "C", "9", "C E G Bb D" },
                                           ToneCase { "C", "maj9", "C E G B D" },
                                           ToneCase { "C", "min9", "C Eb G Bb D" }));

// F# roots need double sharps. For aug, the fifth must be a C-letter note 8 semitones above F#: 6
// + 8 = 14, which wraps to 2, and 2 on the letter C is C##.
INSTANTIATE_TEST_SUITE_P(
    OnFSharp, ChordTones,
    ::testing::Values(ToneCase { "F#", "5", "F# C#" }, ToneCase { "F#", "maj", "F# A# C#" },
                      ToneCase { "F#", "min", "F# A C#" }, ToneCase { "F#", "dim", "F# A C" },
                      ToneCase { "F#", "aug", "F# A# C##" }, ToneCase { "F#", "sus2", "F# G# C#" },
                      ToneCase { "F#", "sus4", "F# B C#" }, ToneCase { "F#", "maj7", "F# A# C# E#" },
                      ToneCase { "F#", "min7", "F# A C# E" }, ToneCase { "F#", "7", "F# A# C# E" },
                      ToneCase { "F#", "dim7", "F# A C Eb" }, ToneCase { "F#", "hdim7", "F# A C E" },
                      ToneCase { "F#", "maj6", "F# A# C# D#" }, ToneCase { "F#", "min6", "F# A C# D#" },
                      ToneCase { "F#", "9", "F# A# C# E G#" }, ToneCase { "F#", "maj9", "F# A# C# E# G#" },
                      ToneCase { "F#", "min9", "F# A C# E G#" }));

// Bb roots need double flats. For dim7, Bb (10) plus 9 semitones is 19, which wraps to 7, and 7 on
// the letter A is Abb.
INSTANTIATE_TEST_SUITE_P(
    OnBFlat, ChordTones,
    ::testing::Values(ToneCase { "Bb", "5", "Bb F" }, ToneCase { "Bb", "maj", "Bb D F" },
                      ToneCase { "Bb", "min", "Bb Db F" }, ToneCase { "Bb", "dim", "Bb Db Fb" },
                      ToneCase { "Bb", "aug", "Bb D F#" }, ToneCase { "Bb", "sus2", "Bb C F" },
                      ToneCase { "Bb", "sus4", "Bb Eb F" }, ToneCase { "Bb", "maj7", "Bb D F A" },
                      ToneCase { "Bb", "min7", "Bb Db F Ab" }, ToneCase { "Bb", "7", "Bb D F Ab" },
                      ToneCase { "Bb", "dim7", "Bb Db Fb Abb" }, ToneCase { "Bb", "hdim7", "Bb Db Fb Ab" },
                      ToneCase { "Bb", "maj6", "Bb D F G" }, ToneCase { "Bb", "min6", "Bb Db F G" },
                      ToneCase { "Bb", "9", "Bb D F Ab C" }, ToneCase { "Bb", "maj9", "Bb D F A C" },
                      ToneCase { "Bb", "min9", "Bb Db F Ab C" }));

// Mixed roots, including Cb and E#, which carry an accidental on a natural letter. G# aug stacks
// to D## for the same reason F# aug gives C##.
INSTANTIATE_TEST_SUITE_P(OtherRoots, ChordTones,
                         ::testing::Values(ToneCase { "E", "maj", "E G# B" }, ToneCase { "Eb", "min", "Eb Gb Bb" },
                                           ToneCase { "D", "7", "D F# A C" }, ToneCase { "B", "dim7", "B D F Ab" },
                                           ToneCase { "G#", "aug", "G# B# D##" }, ToneCase { "Cb", "maj", "Cb Eb Gb" },
                                           ToneCase { "Db", "min", "Db Fb Ab" }, ToneCase { "E#", "dim7", "E# G# B D" },
                                           ToneCase { "A", "min9", "A C E G B" },
                                           ToneCase { "B", "maj9", "B D# F# A# C#" }));

// contains compares spelled pitch classes, not sound. FFlat sounds like E but is not found in C
// major.
TEST(Chord, ContainsComparesSpelling)
{
    const Chord cMajor(PitchClass::C, ChordType::major);

    EXPECT_TRUE(cMajor.contains(PitchClass::E));
    EXPECT_FALSE(cMajor.contains(PitchClass::FFlat));
    EXPECT_FALSE(cMajor.contains(PitchClass::D));
    // A chord with no root and no type contains nothing, not even PitchClass::none.
    EXPECT_FALSE(Chord(PitchClass::none, ChordType::none).contains(PitchClass::none));
}

TEST(Chord, PitchClassIndexOutsideTheChordThrows)
{
    const Chord cMajor(PitchClass::C, ChordType::major);
    // The expected text must match exactly, including the trailing space after the period.
    const std::string message = "Argument 'iAtIndex' was out of range. ";

    // C major has three tones, so index 3 and index -1 both fail the bounds check.
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([&] { cMajor.getPitchClass(3); }, message));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([&] { cMajor.getPitchClass(-1); }, message));
    // With the none type, even index 0 is out of range.
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>(
        [] { Chord(PitchClass::none, ChordType::none).getPitchClass(0); }, message));
    // With a real type, index 0 is in range, so the failure comes from the missing root instead:
    // an InvalidOperationException rather than an OutOfRangeException.
    EXPECT_TRUE(
        throwsWithMessage<InvalidOperationException>([] { Chord(PitchClass::none, ChordType::major).getPitchClass(0); },
                                                     "Operation is not defined on AlphabeticPitchClass::none."));
}

// operator== needs the same spelled root and the same interval set. isEnharmonicEquivalentOf only
// needs the same sound, so Db major and C# major are equivalent but not equal.
TEST(Chord, EqualityNeedsSpellingEquivalenceNeedsSound)
{
    const Chord dFlatMajor(PitchClass::DFlat, ChordType::major);
    const Chord cSharpMajor(PitchClass::CSharp, ChordType::major);

    EXPECT_NE(dFlatMajor, cSharpMajor);
    EXPECT_TRUE(dFlatMajor.isEnharmonicEquivalentOf(cSharpMajor));
    EXPECT_FALSE(dFlatMajor.isEnharmonicEquivalentOf(Chord(PitchClass::CSharp, ChordType::minor)));
    // A type with a different name but the major intervals still compares equal, because names are
    // not part of chord equality.
    EXPECT_EQ(dFlatMajor, Chord(PitchClass::DFlat, ChordType("renamed", ChordType::major.getIntervals())));
    // Augmented differs from major only in its fifth, and that is enough to make the chords
    // unequal.
    EXPECT_NE(dFlatMajor, Chord(PitchClass::DFlat, ChordType::augmented));
}

TEST(Chord, NamesAreRootColonShorthandOrN)
{
    // getName is the spelled root, a colon, and the type's shorthand.
    EXPECT_EQ(Chord(PitchClass::C, ChordType::major).getName(), "C:maj");
    EXPECT_EQ(Chord(PitchClass::BFlat, ChordType::minorSeventh).getName(), "Bb:min7");
    EXPECT_EQ(Chord(PitchClass::FSharp, ChordType::halfDiminishedSeventh).getName(), "F#:hdim7");
    EXPECT_EQ(Chord(PitchClass::AFlat, ChordType::fifth).getName(), "Ab:5");
    EXPECT_EQ(Chord(PitchClass::E, ChordType::ninth).getName(), "E:9");
    EXPECT_EQ(Chord(PitchClass::CSharp, ChordType::minorSeventh).getName(), "C#:min7");
    // A none type is named "N" whatever the root is.
    EXPECT_EQ(Chord(PitchClass::A, ChordType::none).getName(), "N");
    EXPECT_EQ(Chord(PitchClass::none, ChordType::none).getName(), "N");
}

// Every chord name on every sharp and flat root reads back as the same chord: the root
// through PitchClass's parser, the type through the registry's shorthands.
TEST(Chord, NamesReadBackAsTheSameChord)
{
    // The roots cover every sharp and flat spelling of the twelve sounds, plus Cb and E#.
    const char* roots[] = { "C", "C#", "Db", "D", "D#", "Eb", "E", "F",  "F#", "Gb",
                            "G", "G#", "Ab", "A", "A#", "Bb", "B", "Cb", "E#" };

    for (const char* rootName : roots)
    {
        for (const auto* type : AllChordTypes::list(AllChordTypes::isAny))
        {
            const Chord chord(PitchClass(rootName), *type);
            const auto name = chord.getName();

            // Only the none type has an empty interval set. Its name "N" has no colon to split, so
            // it is checked on its own and skipped.
            if (type->getIntervals().empty())
            {
                EXPECT_EQ(name, "N");
                continue;
            }

            const auto colon = name.find(':');
            // ASSERT ends the test here, because with npos the value colon + 1 would wrap to 0 and
            // the split below would parse garbage.
            ASSERT_NE(colon, std::string::npos) << name;

            // Splits at the first colon. The root text goes to the PitchClass parser and the
            // shorthand goes to the registry lookup.
            const Chord parsed(PitchClass(name.substr(0, colon)), typeByShorthand(name.substr(colon + 1)));
            EXPECT_EQ(parsed, chord) << name;
            // Chord equality ignores type names, so the shorthand is compared separately to prove
            // the name led back to the very same registry entry.
            EXPECT_EQ(parsed.getChordType().getShorthand(), type->getShorthand()) << name;
        }
    }
}

} // namespace
