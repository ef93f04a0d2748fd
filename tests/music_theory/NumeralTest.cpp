/*
 * Tests for scale degrees, numerals and numeral chords. A numeral is built from a scale degree and
 * a semitone count above the tonic, or from an interval above it. The tests check naming, wrapping
 * arithmetic with intervals, and conversion to and from intervals. They also check chord tone
 * lists and the exact exception type and message raised for bad arguments.
 */
#include "music_theory/ChordType.h"
#include "music_theory/InternalErrorException.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/NumeralChord.h"
#include "music_theory/OutOfRangeException.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::throwsWithMessage;

namespace
{

// Formats an interval as "staff positions/semitones" for failure messages, because the tests print
// intervals with it rather than with a name.
std::string describe(const Interval& interval)
{
    return std::to_string(interval.getNumber().getNumStaffPositions()) + "/"
           + std::to_string(interval.getNumSemitones());
}

// Degrees are 1 through 7, and arithmetic wraps within them: III + 11 is 3 + 11 = 14, which wraps
// to VII, and II - 15 is 2 - 15 = -13, which wraps to I.
TEST(ScaleDegree, NamesAndWrappingArithmetic)
{
    const char* names[] = { "I", "II", "III", "IV", "V", "VI", "VII" };

    for (int degree = 1; degree <= 7; ++degree)
    {
        EXPECT_EQ(ScaleDegree(degree).getName(), names[degree - 1]);
        EXPECT_EQ(static_cast<int>(ScaleDegree(degree)), degree);
    }

    EXPECT_EQ(ScaleDegree::VII + 1, ScaleDegree::I);
    EXPECT_EQ(ScaleDegree::I - 1, ScaleDegree::VII);
    EXPECT_EQ(ScaleDegree::III + 11, ScaleDegree::VII);
    EXPECT_EQ(ScaleDegree::II - 15, ScaleDegree::I);
    EXPECT_EQ(ScaleDegree::V + 7, ScaleDegree::V);
}

TEST(ScaleDegree, FromIntervalNumbersReducedToTheOctave)
{
    EXPECT_EQ(ScaleDegree(Interval::Number::ninth), ScaleDegree::II);
    EXPECT_EQ(ScaleDegree(-Interval::Number::third), ScaleDegree::VI);
    EXPECT_EQ(ScaleDegree(Interval::Number::octave), ScaleDegree::I);
    EXPECT_EQ(ScaleDegree(Interval::Number::thirteenth), ScaleDegree::VI);
}

TEST(ScaleDegree, InvalidDegreesThrow)
{
    // The expected messages include the trailing space after "range.", so the comparison is exact
    // to the character.
    EXPECT_TRUE(
        throwsWithMessage<OutOfRangeException>([] { ScaleDegree(0); }, "Argument 'iDegree' was out of range. "));
    EXPECT_TRUE(
        throwsWithMessage<OutOfRangeException>([] { ScaleDegree(8); }, "Argument 'iDegree' was out of range. "));
    // The none number is reported as an invalid argument, not as out of range.
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { ScaleDegree(Interval::Number::none); },
        "Argument 'number' was invalid. number must not be Interval::Number::none"));
}

//==============================================================================
TEST(Numeral, NamesDependOnSemitonesOnly)
{
    // Each name is picked from the semitone count alone, spelling the black keys with a flat: 1
    // semitone is "IIb" and 6 semitones is "Vb".
    const char* names[] = { "I", "IIb", "II", "IIIb", "III", "IV", "Vb", "V", "VIb", "VI", "VIIb", "VII" };

    for (int semitones = 0; semitones < 12; ++semitones)
        EXPECT_EQ(Numeral(ScaleDegree::I, semitones).getName(), names[semitones]);

    EXPECT_EQ(Numeral::IVSharp.getName(), "Vb");
    EXPECT_EQ(Numeral::VFlat.getName(), "Vb");
    // IVSharp and VFlat share a name and a sound but differ in degree, so they are unequal. The
    // test also expects neither one to sort before the other, while IIIFlat still sorts before
    // III.
    EXPECT_NE(Numeral::IVSharp, Numeral::VFlat);
    EXPECT_FALSE(Numeral::IVSharp < Numeral::VFlat);
    EXPECT_FALSE(Numeral::IVSharp > Numeral::VFlat);
    EXPECT_LT(Numeral::IIIFlat, Numeral::III);
}

TEST(Numeral, ConstructionRejectsValuesOutsideTheOctave)
{
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { Numeral(ScaleDegree::IV, 12); },
                                                       "Argument 'iNumSemitones' was out of range. "));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { Numeral(ScaleDegree::IV, -1); },
                                                       "Argument 'iNumSemitones' was out of range. "));
    // A major ninth lies beyond the octave and is rejected on its degree, while Interval(3, -1) is
    // rejected on its negative semitones.
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { Numeral(Interval::majorNinth); },
                                                       "Argument 'iDegree' was out of range. "));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { Numeral(Interval(3, -1)); },
                                                       "Argument 'interval' was out of range. "));
    // Interval(2, 14) gets through construction, but naming the result then throws an internal
    // error whose message is empty.
    EXPECT_TRUE(throwsWithMessage<InternalErrorException>([] { Numeral(Interval(2, 14)).getName(); }, ""));
}

TEST(Numeral, ConvertsToAndFromIntervalsAboveTheTonic)
{
    EXPECT_EQ(Numeral(Interval::minorThird), Numeral::IIIFlat);
    EXPECT_EQ(Numeral(Interval::augmentedFourth), Numeral::IVSharp);
    EXPECT_EQ(Numeral(Interval::diminishedFifth), Numeral::VFlat);
    EXPECT_EQ(Interval(Numeral::IIIFlat), Interval::minorThird);
    EXPECT_EQ(Interval(Numeral::VII), Interval::majorSeventh);
}

struct NumeralStepCase
{
    Numeral from;
    Interval interval;
    Numeral expected;
};

TEST(Numeral, ArithmeticWrapsDegreesAndSemitones)
{
    const NumeralStepCase cases[] = {
        { Numeral::V, Interval::perfectFifth, Numeral::II }, { Numeral::I, -Interval::majorSecond, Numeral::VIIFlat },
        { Numeral::VII, Interval::minorSecond, Numeral::I }, { Numeral::IV, Interval::augmentedFourth, Numeral::VII },
        { Numeral::VI, Interval::majorNinth, Numeral::VII }, { Numeral::IIIFlat, Interval::majorThird, Numeral::V },
        { Numeral::II, Interval::minorSeventh, Numeral::I },
    };

    for (const auto& c : cases)
    {
        // Each case is checked in both directions, so subtracting the interval must exactly undo
        // adding it.
        EXPECT_EQ(c.from + c.interval, c.expected) << c.from.getName() << " + " << describe(c.interval);
        EXPECT_EQ(c.expected - c.interval, c.from) << c.expected.getName() << " - " << describe(c.interval);
    }
}

TEST(Numeral, DifferenceIsNotReducedButTheIntervalAboveIs)
{
    // Subtracting one numeral from another keeps the sign and is not wrapped into an ascending
    // interval, so swapping the operands negates both parts.
    EXPECT_EQ(Numeral::II - Numeral::V, Interval(-4, -5));
    EXPECT_EQ(Numeral::V - Numeral::II, Interval(4, 5));

    struct AboveCase
    {
        Numeral from;
        Numeral to;
        Interval expected;
    };

    // The interval a musician counts upwards from one numeral to the next.
    const AboveCase cases[] = {
        { Numeral::V, Numeral::II, Interval::perfectFifth }, // G up to D
        { Numeral::I, Numeral::V, Interval::perfectFifth },
        { Numeral::V, Numeral::I, Interval::perfectFourth },
        { Numeral::VII, Numeral::I, Interval::minorSecond },
        { Numeral::III, Numeral::I, Interval::minorSixth },
        { Numeral::II, Numeral::IIIFlat, Interval::minorSecond },
        { Numeral::IV, Numeral::VII, Interval::augmentedFourth },
        { Numeral::VII, Numeral::IV, Interval::diminishedFifth },
        { Numeral::VIIFlat, Numeral::VIIFlat, Interval::unison },
    };

    for (const auto& c : cases)
    {
        // getIntervalToNumeralAbove always counts upward within one octave. The same numeral gives
        // a unison, and IV up to VII is spelled as an augmented fourth while VII up to IV is
        // spelled as a diminished fifth.
        const auto interval = c.from.getIntervalToNumeralAbove(c.to);
        EXPECT_EQ(interval, c.expected) << c.from.getName() << " up to " << c.to.getName() << " gave "
                                        << describe(interval);
        // Adding the result back to the start numeral must reach the target, which ties this
        // method to operator+.
        EXPECT_EQ(c.from + interval, c.to);
    }
}

//==============================================================================
TEST(NumeralChord, NamesAndNumerals)
{
    const NumeralChord dominantSeventh(Numeral::V, ChordType::seventh);

    EXPECT_EQ(NumeralChord(Numeral::IV, ChordType::major).getName(), "IV:maj");
    EXPECT_EQ(dominantSeventh.getName(), "V:7");
    EXPECT_EQ(NumeralChord(Numeral::VIIFlat, ChordType::major).getName(), "VIIb:maj");
    EXPECT_EQ(NumeralChord(Numeral::VII, ChordType::halfDiminishedSeventh).getName(), "VII:hdim7");

    // The chord tones are expected root first and then in stacked order, with degrees wrapping
    // past VII back to II and IV.
    const std::vector<Numeral> expected { Numeral::V, Numeral::VII, Numeral::II, Numeral::IV };
    EXPECT_EQ(dominantSeventh.getNumerals(), expected);
    ASSERT_EQ(dominantSeventh.getNumNumerals(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(dominantSeventh.getNumeral(i), expected[static_cast<size_t>(i)]);
        EXPECT_TRUE(dominantSeventh.contains(expected[static_cast<size_t>(i)]));
    }

    EXPECT_FALSE(dominantSeventh.contains(Numeral::I));
    // contains compares the degree as well as the sound, so III with 5 semitones is not found in a
    // chord that holds IV.
    EXPECT_FALSE(dominantSeventh.contains(Numeral(ScaleDegree::III, 5))) << "same sound as IV, other degree";

    // Indices run from 0 to getNumNumerals() - 1, and both ends are checked here.
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([&] { dominantSeventh.getNumeral(4); },
                                                       "Argument 'iIndex' was out of range. "));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([&] { dominantSeventh.getNumeral(-1); },
                                                       "Argument 'iIndex' was out of range. "));
}

TEST(NumeralChord, EqualityComparesRootAndIntervalSet)
{
    const NumeralChord flatSeven(Numeral::VIIFlat, ChordType::major);

    // A chord type that reuses the major intervals under another name still compares equal, so
    // equality looks at the root and the intervals only.
    EXPECT_EQ(flatSeven, NumeralChord(Numeral::VIIFlat, ChordType("triad", ChordType::major.getIntervals())));
    EXPECT_NE(flatSeven, NumeralChord(Numeral::VII, ChordType::major));
    EXPECT_NE(flatSeven, NumeralChord(Numeral::VIIFlat, ChordType::seventh));
}

} // namespace
