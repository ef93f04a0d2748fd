/*
 * Tests for letter names, their registry, and spelled pitch classes. A spelled pitch class is a
 * letter plus a signed accidental count. The tests check names, chroma indices and staff
 * positions, parsing and its error messages, and wrapping letter arithmetic. They also check that
 * equality goes by spelling while enharmonic equivalence goes by sound, and that adding an
 * interval picks the letter from its number and the accidentals from its semitones.
 */
#include "music_theory/AllAlphabeticPitchClasses.h"
#include "music_theory/InternalErrorException.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/InvalidOperationException.h"
#include "music_theory/OutOfRangeException.h"
#include "music_theory/PitchClass.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::throwsWithMessage;

namespace
{

// The same message is expected for arithmetic on none, whether it is the letter-only none or
// PitchClass::none.
const std::string notDefinedOnNone = "Operation is not defined on AlphabeticPitchClass::none.";

// Natural notes as a musician counts them: semitones above C.
struct Natural
{
    const char* name;
    int chromaIndex;
};
// The array index is the staff position above C, so naturals[p] lines up with
// AlphabeticPitchClass(p), and chroma counts semitones above C from 0 to 11.
const Natural naturals[] = { { "C", 0 }, { "D", 2 }, { "E", 4 }, { "F", 5 }, { "G", 7 }, { "A", 9 }, { "B", 11 } };

// Positive modifiers become that many '#' and negative ones that many 'b'; for example, -2 gives
// "bb" and 0 gives an empty string.
std::string accidentalsFor(int modifier)
{
    return modifier >= 0 ? std::string(static_cast<size_t>(modifier), '#')
                         : std::string(static_cast<size_t>(-modifier), 'b');
}

//==============================================================================
TEST(AlphabeticPitchClass, LettersHaveNamesChromaAndStaffPositions)
{
    for (int position = 0; position < 7; ++position)
    {
        const AlphabeticPitchClass letter(position);
        EXPECT_EQ(letter.getName(), naturals[position].name);
        EXPECT_EQ(letter.getChromaIndex(), naturals[position].chromaIndex);
        EXPECT_EQ(letter.getNumStaffPositionsAboveC(), position);
        EXPECT_EQ(AlphabeticPitchClass(letter.getName()), letter);
    }

    // Position -1 is accepted as none, which reports the name "none" and chroma -1.
    EXPECT_EQ(AlphabeticPitchClass(-1), AlphabeticPitchClass::none);
    EXPECT_EQ(AlphabeticPitchClass::none.getName(), "none");
    EXPECT_EQ(AlphabeticPitchClass::none.getChromaIndex(), -1);
}

TEST(AlphabeticPitchClass, ParsesOneLetterInEitherCase)
{
    EXPECT_EQ(AlphabeticPitchClass("g"), AlphabeticPitchClass::G);
    EXPECT_EQ(AlphabeticPitchClass("B"), AlphabeticPitchClass::B);
    // An empty name parses to none instead of throwing.
    EXPECT_EQ(AlphabeticPitchClass(""), AlphabeticPitchClass::none);
}

TEST(AlphabeticPitchClass, BadInputThrowsWithItsMessage)
{
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { AlphabeticPitchClass(7); },
                                                       "Argument 'iStaffPosition' was out of range. "));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { AlphabeticPitchClass(-2); },
                                                       "Argument 'iStaffPosition' was out of range. "));
    // The two failures carry different texts: a name longer than one character gets a message
    // without "empty or", while an unknown single letter gets one with it.
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { AlphabeticPitchClass("Cb"); },
        "Argument 'name' was invalid. 'name' must be one of C, D, E, F, G, A, B, c, d, e, f, g, a, b"));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { AlphabeticPitchClass("H"); },
        "Argument 'name' was invalid. 'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b"));
    EXPECT_TRUE(throwsWithMessage<InvalidOperationException>([] { AlphabeticPitchClass::none + 1; }, notDefinedOnNone));
    EXPECT_TRUE(throwsWithMessage<InvalidOperationException>([] { AlphabeticPitchClass::none - 1; }, notDefinedOnNone));
}

TEST(AlphabeticPitchClass, LetterArithmeticWrapsWithinTheOctave)
{
    // Letters wrap mod 7. C + 9 is position 9, which wraps to 2, giving E, and F - 10 is 3 - 10 =
    // -7, which wraps to 0, giving C.
    EXPECT_EQ(AlphabeticPitchClass::B + 1, AlphabeticPitchClass::C);
    EXPECT_EQ(AlphabeticPitchClass::C + 9, AlphabeticPitchClass::E);
    EXPECT_EQ(AlphabeticPitchClass::C + (-1), AlphabeticPitchClass::B);
    EXPECT_EQ(AlphabeticPitchClass::C - 1, AlphabeticPitchClass::B);
    EXPECT_EQ(AlphabeticPitchClass::F - 10, AlphabeticPitchClass::C);
    EXPECT_EQ(AlphabeticPitchClass::A + 14, AlphabeticPitchClass::A);
}

TEST(AllAlphabeticPitchClasses, RegistryListsNoneThenTheLettersFromC)
{
    // The registry holds 8 entries, none followed by the seven letters, so the letter at staff
    // position p sits at index p + 1.
    ASSERT_EQ(AllAlphabeticPitchClasses::getNumAlphabeticPitchClasses(), 8);
    EXPECT_EQ(AllAlphabeticPitchClasses::allInstances.front(), &AlphabeticPitchClass::none);

    for (int position = 0; position < 7; ++position)
    {
        const auto* letter = AllAlphabeticPitchClasses::allInstances[static_cast<size_t>(position + 1)];
        EXPECT_EQ(letter->getNumStaffPositionsAboveC(), position);
        EXPECT_EQ(AllAlphabeticPitchClasses::findByName(naturals[position].name), letter);
        EXPECT_EQ(AllAlphabeticPitchClasses::findByChromaIndex(naturals[position].chromaIndex), letter);
        EXPECT_EQ(AllAlphabeticPitchClasses::findByNumStaffPositionsAboveC(position), letter);
    }
}

TEST(AllAlphabeticPitchClasses, LookupsMissQuietly)
{
    // findByName matches exact names only. "none" finds none, but lowercase "c" misses even though
    // the constructor accepts it.
    EXPECT_EQ(AllAlphabeticPitchClasses::findByName("none"), &AlphabeticPitchClass::none);
    EXPECT_EQ(AllAlphabeticPitchClasses::findByName("c"), nullptr);
    EXPECT_EQ(AllAlphabeticPitchClasses::findByName("C#"), nullptr);

    // Chroma lookups find only the seven natural notes. Black-key values and 12 and above miss,
    // and so does -1 even though none reports chroma -1.
    for (int chroma : { -1, 1, 3, 6, 8, 10, 12, 13 })
        EXPECT_EQ(AllAlphabeticPitchClasses::findByChromaIndex(chroma), nullptr) << chroma;

    // Position -1 misses here even though AlphabeticPitchClass(-1) constructs none.
    for (int position : { -1, 7, 8 })
        EXPECT_EQ(AllAlphabeticPitchClasses::findByNumStaffPositionsAboveC(position), nullptr) << position;
}

//==============================================================================
TEST(PitchClass, AllSpellingsUpToTwoAccidentalsHaveMusicalNamesAndChroma)
{
    // Rows are letters C through B by staff position and columns are modifiers -2 through +2, so
    // each constant is found at [letter][modifier + 2].
    const PitchClass* constants[7][5] = {
        { &PitchClass::CDoubleFlat, &PitchClass::CFlat, &PitchClass::C, &PitchClass::CSharp,
          &PitchClass::CDoubleSharp },
        { &PitchClass::DDoubleFlat, &PitchClass::DFlat, &PitchClass::D, &PitchClass::DSharp,
          &PitchClass::DDoubleSharp },
        { &PitchClass::EDoubleFlat, &PitchClass::EFlat, &PitchClass::E, &PitchClass::ESharp,
          &PitchClass::EDoubleSharp },
        { &PitchClass::FDoubleFlat, &PitchClass::FFlat, &PitchClass::F, &PitchClass::FSharp,
          &PitchClass::FDoubleSharp },
        { &PitchClass::GDoubleFlat, &PitchClass::GFlat, &PitchClass::G, &PitchClass::GSharp,
          &PitchClass::GDoubleSharp },
        { &PitchClass::ADoubleFlat, &PitchClass::AFlat, &PitchClass::A, &PitchClass::ASharp,
          &PitchClass::ADoubleSharp },
        { &PitchClass::BDoubleFlat, &PitchClass::BFlat, &PitchClass::B, &PitchClass::BSharp,
          &PitchClass::BDoubleSharp },
    };

    for (int letter = 0; letter < 7; ++letter)
    {
        for (int modifier = -2; modifier <= 2; ++modifier)
        {
            const auto& pitchClass = *constants[letter][modifier + 2];
            const auto name = naturals[letter].name + accidentalsFor(modifier);
            // Adding 12 keeps the sum non-negative before the modulo: Cbb gives 0 - 2 + 12 = 10,
            // and B## gives (11 + 2 + 12) % 12 = 1.
            const int chroma = (naturals[letter].chromaIndex + modifier + 12) % 12;

            EXPECT_EQ(pitchClass.getName(), name);
            EXPECT_EQ(pitchClass.getChromaIndex(), chroma) << name;
            EXPECT_EQ(pitchClass.getModifier(), modifier) << name;
            EXPECT_EQ(pitchClass.getAlphabeticPitchClass(), AlphabeticPitchClass(letter)) << name;
            // Each generated name must parse back to the same constant, so getName and the string
            // constructor stay inverse for up to two accidentals.
            EXPECT_EQ(PitchClass(name), pitchClass) << "parsing the name gives the pitch class back";
        }
    }
}

TEST(PitchClass, SpellingDecidesEqualitySoundDecidesEquivalence)
{
    // Different spellings of one sound compare unequal but are enharmonic equivalents. B# and Dbb
    // both have chroma 0, while E# has chroma 5 and E has chroma 4.
    EXPECT_NE(PitchClass::CSharp, PitchClass::DFlat);
    EXPECT_TRUE(PitchClass::CSharp.isEnharmonicEquivalentOf(PitchClass::DFlat));
    EXPECT_NE(PitchClass("Fb"), PitchClass::E);
    EXPECT_TRUE(PitchClass("Fb").isEnharmonicEquivalentOf(PitchClass::E));
    EXPECT_TRUE(PitchClass::BSharp.isEnharmonicEquivalentOf(PitchClass::DDoubleFlat));
    EXPECT_FALSE(PitchClass::ESharp.isEnharmonicEquivalentOf(PitchClass::E));
    EXPECT_EQ(PitchClass("E#").getChromaIndex(), 5);
}

TEST(PitchClass, ParsingTakesLetterInEitherCaseButAccidentalsExactly)
{
    // The first character is a letter in either case, so in "bb" only the second b is a flat.
    // Three or more accidentals parse, even though no named constants exist for them.
    EXPECT_EQ(PitchClass("bb"), PitchClass::BFlat);
    EXPECT_EQ(PitchClass("c#"), PitchClass::CSharp);
    EXPECT_EQ(PitchClass("Fbbb"), PitchClass(AlphabeticPitchClass::F, -3));
    EXPECT_EQ(PitchClass("G####").getName(), "G####");
    EXPECT_EQ(PitchClass(""), PitchClass::none);
    EXPECT_EQ(PitchClass(), PitchClass::none);
    EXPECT_EQ(PitchClass::none.getName(), "none");

    const std::string badAccidentals =
        "Argument 'name' was invalid. 'name' must be a string as returned by PitchClass::getName()";

    // Mixed accidentals, other symbols, a trailing space, an uppercase B after the letter, and a
    // non-ASCII sharp are all rejected with one message.
    for (const char* name : { "C#b", "Cb#", "Cx", "C-", "C ", "CB", "C♯" })
        EXPECT_TRUE(
            throwsWithMessage<InvalidArgumentException>([name] { PitchClass { std::string(name) }; }, badAccidentals))
            << name;

    // Although none reports its name as "none", that string does not parse back, so the name round
    // trip fails for none alone.
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { PitchClass(std::string("none")); },
        "Argument 'name' was invalid. 'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b"));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { PitchClass(std::string("H#")); },
        "Argument 'name' was invalid. 'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b"));
}

// Spelled interval arithmetic as a musician would check it.
struct SpellingCase
{
    const char* from;
    Interval interval;
    const char* to;
};

class PitchClassPlusInterval : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(PitchClassPlusInterval, LetterFollowsTheNumberAccidentalsFollowTheSound)
{
    const auto [from, interval, to] = GetParam();
    // The letter moves by the interval number and the accidentals fix the sound. For B plus a
    // major third, the letter moves two steps to D; B is chroma 11 and 11 + 4 = 15 wraps to 3, one
    // more than D's 2, so the result is D#. For C plus a diminished seventh, the letter is B and 0
    // + 9 = 9 is two below B's 11, so the result is Bbb.
    EXPECT_EQ((PitchClass(from) + interval).getName(), to);
    // Subtracting the same interval from the result must return the starting spelling.
    EXPECT_EQ((PitchClass(to) - interval).getName(), from) << "subtracting the interval goes back";
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, PitchClassPlusInterval,
    ::testing::Values(
        SpellingCase { "E", Interval::minorThird, "G" }, SpellingCase { "Eb", Interval::minorThird, "Gb" },
        SpellingCase { "B", Interval::majorThird, "D#" }, SpellingCase { "E", Interval::majorThird, "G#" },
        SpellingCase { "C", Interval::augmentedFourth, "F#" }, SpellingCase { "C", Interval::diminishedFifth, "Gb" },
        SpellingCase { "B", Interval::minorSecond, "C" }, SpellingCase { "C", Interval::augmentedFifth, "G#" },
        SpellingCase { "C", Interval::minorSixth, "Ab" }, SpellingCase { "G#", Interval::majorThird, "B#" },
        SpellingCase { "G#", Interval::augmentedFifth, "D##" }, SpellingCase { "B", Interval::diminishedSeventh, "Ab" },
        SpellingCase { "C", Interval::diminishedSeventh, "Bbb" }, SpellingCase { "Db", Interval::minorThird, "Fb" },
        SpellingCase { "F#", Interval::majorSeventh, "E#" }, SpellingCase { "Bb", Interval::diminishedFifth, "Fb" },
        SpellingCase { "A", Interval::perfectFifth, "E" }, SpellingCase { "Cb", Interval::perfectFourth, "Fb" },
        SpellingCase { "D", Interval::majorNinth, "E" }, SpellingCase { "F", Interval::augmentedEleventh, "B" },
        SpellingCase { "Ab", Interval::minorThirteenth, "Fb" }, SpellingCase { "E", Interval::diminishedFourth, "Ab" },
        SpellingCase { "E", Interval::octave, "E" }));

TEST(PitchClass, SubtractingAnIntervalGoesDown)
{
    EXPECT_EQ(PitchClass::C - Interval::minorThird, PitchClass::A);
    EXPECT_EQ(PitchClass::C - Interval::minorSecond, PitchClass::B);
    // The letter steps down by the interval number and the accidentals follow the sound: F (chroma
    // 5) down two semitones is 3, one below E's 4, so the result is Eb.
    EXPECT_EQ(PitchClass::F - Interval::majorSecond, PitchClass::EFlat);
    EXPECT_EQ(PitchClass::E + (-Interval::majorThird), PitchClass::C);
}

struct DifferenceCase
{
    const char* upper;
    const char* lower;
    Interval expected;
};

TEST(PitchClass, DifferenceIsTheAscendingIntervalWithinAnOctave)
{
    // The first operand is the upper note, and the result counts upward from the lower note within
    // one octave. For example, "C", "E" asks for E up to C, which is a minor sixth.
    const DifferenceCase cases[] = {
        { "G", "C", Interval::perfectFifth },
        { "C", "E", Interval::minorSixth },
        { "C", "C", Interval::unison },
        { "C", "G", Interval::perfectFourth },
        { "F#", "C", Interval::augmentedFourth },
        { "Gb", "C", Interval::diminishedFifth },
        { "D#", "B", Interval::majorThird },
        { "Eb", "B", Interval::diminishedFourth },
        { "B", "C", Interval::majorSeventh },
        { "C", "B", Interval::minorSecond },
        { "Ab", "B", Interval::diminishedSeventh },
        { "B#", "C", Interval(7, 0) }, // augmented seventh
    };

    for (const auto& c : cases)
    {
        const auto interval = PitchClass(c.upper) - PitchClass(c.lower);
        EXPECT_EQ(interval, c.expected) << c.upper << " - " << c.lower << " gave "
                                        << interval.getNumber().getNumStaffPositions() << "/"
                                        << interval.getNumSemitones();
        // Adding the difference to the lower note must reproduce the exact spelling of the upper
        // one.
        EXPECT_EQ(PitchClass(c.lower) + interval, PitchClass(c.upper)) << "adding the difference spells the upper note";
    }
}

TEST(PitchClass, ArithmeticOnNoneThrows)
{
    // Adding or subtracting an interval on PitchClass::none throws rather than returning none.
    EXPECT_TRUE(throwsWithMessage<InvalidOperationException>([] { PitchClass::none + Interval::majorThird; },
                                                             notDefinedOnNone));
    EXPECT_TRUE(throwsWithMessage<InvalidOperationException>([] { PitchClass::none - Interval::majorThird; },
                                                             notDefinedOnNone));
}

} // namespace
