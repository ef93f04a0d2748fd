/*
 * Tests ChordType validation, equality and interval queries, and the AllChordTypes registry: its
 * fixed order of 18 types, lookup by interval set, and the predicates and group flags that select
 * subsets. shorthandsOf flattens a selection into space-separated shorthands, so one string
 * comparison checks both the members of a selection and their registry order. The table-driven
 * tests stream each row's label on failure, so a broken row is named in the output.
 */
#include "music_theory/AllChordTypes.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/OutOfRangeException.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::splitWords;
using music_theory_test::throwsWithMessage;

namespace
{

// Uses text.empty() to decide whether to add a separator. An empty selection gives "".
std::string shorthandsOf(const std::vector<const ChordType*>& types)
{
    std::string text;

    for (const auto* type : types)
        text += (text.empty() ? "" : " ") + type->getShorthand();

    return text;
}

// One invalid input: a label for failure output, the intervals to reject, and the text that must
// follow the fixed "Argument 'intervals' was invalid. " prefix.
struct InvalidTypeCase
{
    const char* description;
    std::vector<Interval> intervals;
    const char* details;
};

TEST(ChordType, ValidationReportsTheFirstFailingCheck)
{
    // Same number as unison but one semitone below it, so it lies below Interval::unison even
    // though its number looks valid.
    const Interval belowUnison(Interval::Number::unison, -1);

    // The rows show which check wins when an input has several faults. Fewer than two intervals is
    // reported first, even for an empty list. Two different intervals with equal semitones, such
    // as diminishedFourth and majorThird at 4 each, are reported as unsorted. A repeated identical
    // interval is reported as a duplicate, even where it also breaks strict ascending order.
    const InvalidTypeCase cases[] = {
        { "empty", {}, "intervals.size() < 2" },
        { "one interval", { Interval::unison }, "intervals.size() < 2" },
        { "unsorted", { Interval::majorThird, Interval::unison }, "'intervals' should be sorted in ascending order" },
        { "same semitones",
          { Interval::unison, Interval::diminishedFourth, Interval::majorThird },
          "'intervals' should be sorted in ascending order" },
        { "duplicate",
          { Interval::unison, Interval::majorThird, Interval::majorThird },
          "'intervals' contains multiple instances of the same interval" },
        { "duplicate unsorted",
          { Interval::unison, Interval::majorThird, Interval::majorThird, Interval::perfectFifth },
          "'intervals' contains multiple instances of the same interval" },
        { "below unison",
          { belowUnison, Interval::majorThird },
          "'intervals' contains one or more intervals smaller than Interval::unison" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
            [&c] { ChordType("x", c.intervals); }, std::string("Argument 'intervals' was invalid. ") + c.details))
            << c.description;
    }
}

TEST(ChordType, EqualityComparesIntervalSetsNotNames)
{
    // Equality compares interval sets only, so a type named "triad" with the major intervals
    // equals ChordType::major.
    EXPECT_EQ(ChordType("triad", { Interval::unison, Interval::majorThird, Interval::perfectFifth }), ChordType::major);
    EXPECT_NE(ChordType::major, ChordType::minor);
    EXPECT_NE(ChordType::majorSixth, ChordType::minorSeventh)
        << "same semitones as min7 on the sixth, different numbers";
    EXPECT_NE(ChordType::seventh, ChordType::ninth);
    // The name-only constructor gives a type equal to none. By the same rule, none differs from
    // fifth because their interval sets differ.
    EXPECT_EQ(ChordType("nothing"), ChordType::none);
    EXPECT_NE(ChordType::none, ChordType::fifth);
}

TEST(ChordType, IntervalQueries)
{
    // The dominant seventh has four intervals stored in ascending order, so index 3 is its minor
    // seventh.
    const auto& dominant = ChordType::seventh;

    EXPECT_EQ(dominant.getShorthand(), "7");
    EXPECT_EQ(dominant.getNumIntervals(), 4);
    EXPECT_EQ(dominant.getInterval(3), Interval::minorSeventh);
    EXPECT_TRUE(dominant.containsInterval(Interval::majorThird));
    EXPECT_FALSE(dominant.containsInterval(Interval::majorSeventh));
    // containsIntervalNumber matches only the number and ignores quality. none has no intervals at
    // all, so it does not even contain a unison.
    EXPECT_TRUE(dominant.containsIntervalNumber(Interval::Number::seventh));
    EXPECT_FALSE(dominant.containsIntervalNumber(Interval::Number::sixth));
    EXPECT_FALSE(ChordType::none.containsIntervalNumber(Interval::Number::unison));

    // Major has three intervals, so 3 and -1 are out of range. Note that the argument name here is
    // iIndex, not Chord's iAtIndex.
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { ChordType::major.getInterval(3); },
                                                       "Argument 'iIndex' was out of range. "));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([] { ChordType::major.getInterval(-1); },
                                                       "Argument 'iIndex' was out of range. "));
}

//==============================================================================
TEST(AllChordTypes, RegistryOrderIsFixed)
{
    // Index 0 is none and index 17 is min9. Indices outside 0..17 return nullptr instead of
    // throwing.
    EXPECT_EQ(AllChordTypes::getNumChordTypes(), 18);
    EXPECT_EQ(shorthandsOf(AllChordTypes::list(AllChordTypes::isAny)),
              "N 5 maj min dim aug sus2 sus4 maj7 min7 7 dim7 hdim7 maj6 min6 9 maj9 min9");
    EXPECT_EQ(AllChordTypes::getChordType(0), &ChordType::none);
    EXPECT_EQ(AllChordTypes::getChordType(17), &ChordType::minorNinth);
    EXPECT_EQ(AllChordTypes::getChordType(18), nullptr);
    EXPECT_EQ(AllChordTypes::getChordType(-1), nullptr);
}

TEST(AllChordTypes, CatalogueTypesAreValidAndDistinct)
{
    for (int i = 0; i < AllChordTypes::getNumChordTypes(); ++i)
    {
        const auto& type = *AllChordTypes::getChordType(i);

        // Index 0 is skipped because none has an empty interval set, which the two-argument
        // constructor rejects, as the "empty" row above shows.
        if (i > 0)
        {
            EXPECT_NO_THROW(ChordType(type.getShorthand(), type.getIntervals())) << type.getShorthand();
        }

        // findChordType sees each type as itself, so no two catalogue entries share an interval set.
        EXPECT_EQ(AllChordTypes::findChordType(type.getIntervals()), &type) << type.getShorthand();
    }
}

// Lookup ignores the order of the given intervals. An empty list finds none, and a set that is not
// in the registry returns nullptr. For example, unison, minor third, fifth and major seventh has
// no entry.
TEST(AllChordTypes, FindChordTypeIgnoresOrder)
{
    EXPECT_EQ(AllChordTypes::findChordType({ Interval::unison, Interval::perfectFifth, Interval::majorThird }),
              &ChordType::major);
    EXPECT_EQ(AllChordTypes::findChordType(
                  { Interval::minorSeventh, Interval::diminishedFifth, Interval::unison, Interval::minorThird }),
              &ChordType::halfDiminishedSeventh);
    EXPECT_EQ(AllChordTypes::findChordType({}), &ChordType::none);
    EXPECT_EQ(AllChordTypes::findChordType({ Interval::unison, Interval::majorThird }), nullptr);
    EXPECT_EQ(AllChordTypes::findChordType(
                  { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::majorSeventh }),
              nullptr);
}

// The chord engine builds its dictionaries from these selections.
struct SelectionCase
{
    const char* name;
    bool (*filter)(const ChordType&);
    const char* expected;
};

TEST(AllChordTypes, PredicatesSelectTheDictionaryGroups)
{
    // Combined predicates still list in registry order. That is why maj6 and min6 come after the
    // sevenths in isTriadSixthOrSeventh even though the name puts sixths first.
    const SelectionCase cases[] = {
        { "isMajorMinor", AllChordTypes::isMajorMinor, "maj min" },
        { "isDyad", AllChordTypes::isDyad, "5" },
        { "isTriad", AllChordTypes::isTriad, "maj min dim aug" },
        { "isSuspended", AllChordTypes::isSuspended, "sus2 sus4" },
        { "isSixth", AllChordTypes::isSixth, "maj6 min6" },
        { "isSeventh", AllChordTypes::isSeventh, "maj7 min7 7 dim7 hdim7" },
        { "isNinth", AllChordTypes::isNinth, "9 maj9 min9" },
        { "isTriadOrSeventh", AllChordTypes::isTriadOrSeventh, "maj min dim aug maj7 min7 7 dim7 hdim7" },
        { "isTriadSixthOrSeventh", AllChordTypes::isTriadSixthOrSeventh,
          "maj min dim aug maj7 min7 7 dim7 hdim7 maj6 min6" },
        { "isTriadsSeventhOrNinth", AllChordTypes::isTriadsSeventhOrNinth,
          "maj min dim aug maj7 min7 7 dim7 hdim7 9 maj9 min9" },
        { "isDyadTriadSixthAndSevenths", AllChordTypes::isDyadTriadSixthAndSevenths,
          "5 maj min dim aug maj7 min7 7 dim7 hdim7 maj6 min6" },
        { "null filter", nullptr, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(shorthandsOf(AllChordTypes::list(c.filter)), c.expected) << c.name;
}

TEST(AllChordTypes, PredicatesLookAtNumbersNotQualities)
{
    // A triad with a diminished third and a diminished fifth is still a triad; an added ninth
    // without a seventh is a ninth chord; a fourth instead of the third makes it suspended.
    const ChordType oddTriad("x", { Interval::unison, Interval(3, 2), Interval::diminishedFifth });
    const ChordType addNine("add9",
                            { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorNinth });
    const ChordType suspendedAugmented("x", { Interval::unison, Interval::perfectFourth, Interval::augmentedFifth });

    EXPECT_TRUE(AllChordTypes::isTriad(oddTriad));
    EXPECT_FALSE(AllChordTypes::isMajorMinor(oddTriad));
    EXPECT_TRUE(AllChordTypes::isNinth(addNine));
    EXPECT_FALSE(AllChordTypes::isSeventh(addNine));
    EXPECT_TRUE(AllChordTypes::isSuspended(suspendedAugmented));
    EXPECT_FALSE(AllChordTypes::isTriad(suspendedAugmented));
}

// Group flags combine with |. The result is a union listed in registry order, whatever order the
// flags are written in.
TEST(AllChordTypes, GroupFlagsSelectTheUnionInRegistryOrder)
{
    using T = AllChordTypes;

    EXPECT_EQ(shorthandsOf(T::list(T::dyadGroup | T::suspendedGroup)), "5 sus2 sus4");
    EXPECT_EQ(shorthandsOf(T::list(T::TypeGroupFlags(0))), "");
    // maj and min belong to both groups but are listed once each.
    EXPECT_EQ(shorthandsOf(T::list(T::majorMinorGroup | T::triadGroup)), "maj min dim aug");
    // Even though ninthGroup is written first, maj and min come first because they come first in
    // the registry.
    EXPECT_EQ(shorthandsOf(T::list(T::ninthGroup | T::sixthGroup | T::majorMinorGroup)),
              "maj min maj6 min6 9 maj9 min9");
    // The expected count is 17 of the 18 registry types: every type except N.
    EXPECT_EQ(splitWords(shorthandsOf(T::list(T::TypeGroupFlags(127)))).size(), 17u)
        << "every group together leaves out only N";
}

} // namespace
