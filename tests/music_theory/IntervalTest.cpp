/*
 * Tests the wrapping helpers (wrap, wrapToChromaIndex, floorTowardsZero) and Interval together
 * with its Number type. Numbers count staff positions inclusively, with no zero between unison and
 * a descending second. That makes their arithmetic work on differences: n-1 for ascending numbers,
 * n+1 for descending ones. An Interval pairs such a number with a semitone count, and arithmetic
 * on intervals treats the two parts separately.
 */
#include "music_theory/Interval.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/InvalidOperationException.h"
#include "music_theory/Wrapping.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::throwsWithMessage;

namespace
{

// low and high are both inclusive, so a value is folded by the period high - low + 1.
struct WrapCase
{
    int value;
    int low;
    int high;
    int expected;
};

class WrapIntoRange : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapIntoRange, LandsInsideTheRangeAtTheRightPlace)
{
    const auto [value, low, high, expected] = GetParam();
    EXPECT_EQ(wrap(value, low, high), expected);
}

// Examples: -2 in 0..6 (period 7) gives 5. 0 in 1..7 gives 7. -100 in 0..11 adds 108 to land on 8.
// 100 subtracts 96 to land on 4. A one-value range such as 5..5 is allowed.
INSTANTIATE_TEST_SUITE_P(Cases, WrapIntoRange,
                         ::testing::Values(WrapCase { -2, 0, 6, 5 }, WrapCase { 13, 0, 11, 1 },
                                           WrapCase { 7, -5, 6, -5 }, WrapCase { -7, 0, 6, 0 },
                                           WrapCase { -14, 0, 6, 0 }, WrapCase { 0, 1, 7, 7 }, WrapCase { 8, 1, 7, 1 },
                                           WrapCase { -11, -5, 6, 1 }, WrapCase { 6, -5, 6, 6 },
                                           WrapCase { 5, 5, 5, 5 }, WrapCase { -100, 0, 11, 8 },
                                           WrapCase { 100, 0, 11, 4 }));

// Only high < low is rejected. high == low is accepted, as the 5..5 case shows.
TEST(Wrapping, EmptyRangeIsRejectedInsteadOfDividingByZero)
{
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { wrap(3, 5, 4); }, "Argument 'high' was invalid. 'high' must not be smaller than 'low'"));
}

TEST(Wrapping, ChromaIndexOfNegativeAndLargeValues)
{
    // The period is 12, so -13 maps to 11 and 25 maps to 1.
    const int values[] = { -13, -12, -11, -1, 0, 1, 11, 12, 13, 25 };
    const int expected[] = { 11, 0, 1, 11, 0, 1, 11, 0, 1, 1 };

    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(wrapToChromaIndex(values[i]), expected[i]) << values[i];
}

TEST(Wrapping, FloorTowardsZeroTruncatesBothSigns)
{
    // Both float and double truncate toward zero, so -2.9 gives -2 rather than -3.
    EXPECT_EQ(floorTowardsZero(2.9f), 2);
    EXPECT_EQ(floorTowardsZero(-2.9f), -2);
    EXPECT_EQ(floorTowardsZero(0.999999f), 0);
    EXPECT_EQ(floorTowardsZero(3.0), 3);
    EXPECT_EQ(floorTowardsZero(-3.0), -3);
    EXPECT_EQ(floorTowardsZero(-0.5), 0);
    EXPECT_EQ(floorTowardsZero(123456.75), 123456);
}

//==============================================================================
struct NumberCase
{
    const char* expression;
    Interval::Number result;
    int expected;
};

// Worked cases: third + third turns into differences 2 + 2 = 4, which is a fifth. third * -2 is
// -4, which is a descending fifth (-5). second - third is 1 - 2 = -1, which is -2. none counts as
// difference 0, so none + third stays a third. Multiplying by 0 gives unison.
TEST(IntervalNumber, ArithmeticCountsStaffPositionsInclusively)
{
    using N = Interval::Number;

    const NumberCase cases[] = {
        { "third + third", N::third + N::third, 5 },
        { "second - third", N::second - N::third, -2 },
        { "octave + second", N::octave + N::second, 9 },
        { "third * 2", N::third * 2, 5 },
        { "fifth * 2", N::fifth * 2, 9 },
        { "third * 0", N::third * 0, 1 },
        { "third * -2", N::third * -2, -5 },
        { "unison - third", N::unison - N::third, -3 },
        { "-third + third", -N::third + N::third, 1 },
        { "third - third", N::third - N::third, 1 },
        { "fifth + fourth", N::fifth + N::fourth, 8 },
        { "none + third", N::none + N::third, 3 },
        { "-(fifth)", -N::fifth, -5 },
        { "tenth - octave", N::tenth - N::octave, 3 },
        { "fifth - octave", N::fifth - N::octave, -4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ(c.result.getNumStaffPositions(), c.expected) << c.expression;
}

TEST(IntervalNumber, DifferenceInStaffPositionsSkipsNone)
{
    // Ascending numbers lose one and descending numbers gain one. 0 (none) stays 0.
    EXPECT_EQ(Interval::Number(5).getDifferenceInStaffPositions(), 4);
    EXPECT_EQ(Interval::Number(-5).getDifferenceInStaffPositions(), -4);
    EXPECT_EQ(Interval::Number(0).getDifferenceInStaffPositions(), 0);
    // The reverse mapping: difference 0 is unison and -1 is a descending second.
    EXPECT_EQ(Interval::Number::fromDifferenceInStaffPositions(0), Interval::Number::unison);
    EXPECT_EQ(Interval::Number::fromDifferenceInStaffPositions(-1), Interval::Number(-2));
}

TEST(IntervalNumber, MapToBaseOctaveReducesCompoundAndDescendingNumbers)
{
    // Compound numbers drop whole octaves: 9 becomes 2 and 15 becomes 1. Descending numbers are
    // inverted: -3 becomes 6, -2 becomes 7, and -8 becomes 1.
    const int numbers[] = { 1, 2, 7, 8, 9, 13, 15, -1, -2, -3, -8, -9 };
    const int expected[] = { 1, 2, 7, 1, 2, 6, 1, 1, 7, 6, 1, 7 };

    for (size_t i = 0; i < std::size(numbers); ++i)
    {
        const Interval::Number number(numbers[i]);
        EXPECT_EQ(number.mappedToBaseOctave().getNumStaffPositions(), expected[i]) << numbers[i];
        EXPECT_EQ(number.getNumStaffPositions(), numbers[i]) << "mappedToBaseOctave must not change the original";

        // mappedToBaseOctave returns a new value, while mapToBaseOctave changes the object itself.
        // Both must give the same result.
        auto inPlace = number;
        inPlace.mapToBaseOctave();
        EXPECT_EQ(inPlace.getNumStaffPositions(), expected[i]) << numbers[i];
    }
}

TEST(IntervalNumber, NoneCannotBeMappedToTheBaseOctave)
{
    const auto message = "mapToBaseOctave() is not allowed on Interval::Number::none";
    EXPECT_TRUE(
        throwsWithMessage<InvalidOperationException>([] { Interval::Number::none.mappedToBaseOctave(); }, message));
    // An Interval whose number is none raises the same error as the bare number, whatever its
    // semitones are.
    EXPECT_TRUE(throwsWithMessage<InvalidOperationException>(
        [] { Interval(Interval::Number::none, 3).mappedToBaseOctave(); }, message));
}

TEST(IntervalNumber, ComparisonUsesTheRawValue)
{
    EXPECT_LT(Interval::Number::third, Interval::Number::fifth);
    // The comparison uses the raw stored value, so a descending fifth (-5) sorts below none (0).
    EXPECT_LT(-Interval::Number::fifth, Interval::Number::none);
    EXPECT_GE(Interval::Number::octave, Interval::Number::octave);
    EXPECT_NE(Interval::Number::third, -Interval::Number::third);
}

//==============================================================================
TEST(Interval, DefaultIsUnison)
{
    EXPECT_EQ(Interval(), Interval::unison);
    EXPECT_EQ(Interval().getNumSemitones(), 0);
}

// Numbers and semitones add separately. majorSecond * 3 gives difference 3 (a fourth) and 6
// semitones, which is the augmented fourth. minorThird * -1 gives (-3, -3).
TEST(Interval, ArithmeticCombinesNumbersAndSemitonesSeparately)
{
    EXPECT_EQ(Interval::majorThird + Interval::minorThird, Interval::perfectFifth);
    EXPECT_EQ(Interval::minorThird + Interval::minorThird, Interval::diminishedFifth);
    EXPECT_EQ(Interval::majorThird + Interval::majorThird, Interval::augmentedFifth);
    EXPECT_EQ(Interval::perfectFifth + Interval::perfectFourth, Interval::octave);
    EXPECT_EQ(Interval::octave + Interval::majorSecond, Interval::majorNinth);
    EXPECT_EQ(Interval::octave - Interval::perfectFifth, Interval::perfectFourth);
    EXPECT_EQ(Interval::majorSeventh - Interval::octave, -Interval::minorSecond);
    EXPECT_EQ(Interval::majorSecond * 3, Interval::augmentedFourth);
    EXPECT_EQ(Interval::majorThird * 0, Interval(1, 0));
    EXPECT_EQ(Interval::minorThird * -1, Interval(-3, -3));
    EXPECT_EQ(Interval::octave * 2, Interval(15, 24));
}

// diminishedFourth and majorThird both span 4 semitones. They are unequal, yet neither is less
// than the other, and both <= and >= hold.
TEST(Interval, EqualityNeedsNumberAndSemitonesButOrderingLooksAtSemitonesOnly)
{
    EXPECT_NE(Interval::diminishedFourth, Interval::majorThird);
    EXPECT_FALSE(Interval::diminishedFourth < Interval::majorThird);
    EXPECT_FALSE(Interval::diminishedFourth > Interval::majorThird);
    EXPECT_TRUE(Interval::diminishedFourth <= Interval::majorThird);
    EXPECT_TRUE(Interval::diminishedFourth >= Interval::majorThird);
    EXPECT_LT(Interval::augmentedFourth, Interval::perfectFifth);
    EXPECT_GT(Interval::minorSecond, -Interval::minorSecond);
}

struct MapCase
{
    Interval interval;
    Interval expected;
};

// Descending intervals are inverted within the octave. -minorThird becomes a major sixth, 12 - 3 =
// 9 semitones. Compound intervals drop an octave: majorNinth becomes majorSecond, and octave
// becomes unison.
TEST(Interval, MapToBaseOctaveInvertsDescendingAndReducesCompoundIntervals)
{
    const MapCase cases[] = {
        { Interval::majorNinth, Interval::majorSecond },
        { Interval::minorNinth, Interval::minorSecond },
        { Interval::majorThirteenth, Interval::majorSixth },
        { Interval::perfectEleventh, Interval::perfectFourth },
        { Interval::octave, Interval::unison },
        { -Interval::minorThird, Interval::majorSixth },
        { -Interval::perfectFifth, Interval::perfectFourth },
        { -Interval::majorSecond, Interval::minorSeventh },
        { -Interval::augmentedFourth, Interval::diminishedFifth },
        { Interval::majorSeventh, Interval::majorSeventh },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(c.interval.mappedToBaseOctave(), c.expected)
            << c.interval.getNumber().getNumStaffPositions() << "/" << c.interval.getNumSemitones();
    }
}

} // namespace
