/*
 * Checks the scale classes: numeral validation, indexed access, equality, the named scales, chords
 * stacked on each degree, available tensions, and the diatonic scale registry with its filters.
 * Each test builds a scale or reads a static instance such as Mode::ionian, then compares what it
 * returns or the exact text of the exception it throws. The tests show that the base Scale checks
 * the numeral list before Mode, DiatonicScale or PentatonicScale check their degrees.
 */
#include "music_theory/AllDiatonicScales.h"
#include "music_theory/ChromaticScale.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/OutOfRangeException.h"
#include "music_theory/PentatonicScale.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::splitWords;
using music_theory_test::throwsWithMessage;

namespace
{

// The generic text that degree checks and failed chord lookups throw, as several tests expect it.
const std::string oneOrMoreInvalid = "One or more argument was invalid.";

// Joins the numeral names in index order with single spaces, so a scale's contents can be compared
// as one string; a scale with no numerals gives an empty string.
std::string namesOf(const Scale& scale)
{
    std::string text;

    // A space goes before every name but the first, so there is no trailing space to match.
    for (int i = 0; i < scale.getNumNumerals(); ++i)
        text += (i == 0 ? "" : " ") + scale.getNumeralAtIndex(i).getName();

    return text;
}

//==============================================================================
TEST(Scale, ValidationRejectsDuplicatesAndDisorder)
{
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] {
            // III comes before II here, so the list is not ascending.
            Scale("s", { Numeral::I, Numeral::III, Numeral::II });
        },
        "Argument 'numerals' was invalid. 'numerals' must be sorted in ascending order"));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] {
            // The same numeral twice gets its own message, apart from the ordering one.
            Scale("s", { Numeral::I, Numeral::I });
        },
        "Argument 'numerals' was invalid. 'numerals' contains multiple instances of the same numeral"));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] {
            // Two different numerals at the same pitch fail the ascending check rather than the
            // duplicate check, as the expected message shows.
            Scale("s", { Numeral::I, Numeral::IVSharp, Numeral::VFlat });
        },
        "Argument 'numerals' was invalid. 'numerals' must be sorted in ascending order"))
        << "two spellings of the tritone share a semitone count";
    // An empty list passes validation and gives a scale of zero numerals.
    EXPECT_EQ(Scale("empty", {}).getNumNumerals(), 0);
}

TEST(Scale, AccessAndEquality)
{
    const Scale blues("blues",
                      { Numeral::I, Numeral::IIIFlat, Numeral::IV, Numeral::IVSharp, Numeral::V, Numeral::VIIFlat });

    EXPECT_EQ(blues.getShorthand(), "blues");
    // IVSharp's name reads "Vb", yet contains() still tells IVSharp from VFlat, so names cannot
    // stand in for numeral identity.
    EXPECT_EQ(namesOf(blues), "I IIIb IV Vb V VIIb");
    EXPECT_TRUE(blues.contains(Numeral::IVSharp));
    EXPECT_FALSE(blues.contains(Numeral::VFlat));
    // Valid indices for these six numerals are 0 to 5, so 6 and -1 each throw; the expected
    // message ends with a space.
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([&] { blues.getNumeralAtIndex(6); },
                                                       "Argument 'iIndex' was out of range. "));
    EXPECT_TRUE(throwsWithMessage<OutOfRangeException>([&] { blues.getNumeralAtIndex(-1); },
                                                       "Argument 'iIndex' was out of range. "));

    EXPECT_EQ(static_cast<const Scale&>(Mode::ionian), DiatonicScale::major) << "shorthands are not compared";
    EXPECT_EQ(static_cast<const Scale&>(Mode::aeolian), DiatonicScale::aeolicMinor);
    EXPECT_NE(static_cast<const Scale&>(Mode::ionian), Mode::lydian);
    // The major pentatonic holds five of Ionian's seven numerals, and a subset does not compare
    // equal.
    EXPECT_NE(static_cast<const Scale&>(PentatonicScale::major), Mode::ionian);
}

TEST(Scale, ModesAndPentatonicScalesCheckTheirDegrees)
{
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] {
            // The list is ascending, so the Scale check passes, but it has two fourths and no
            // fifth, so the mode's degree check throws.
            Mode("x", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::IVSharp, Numeral::VI, Numeral::VII);
        },
        oneOrMoreInvalid));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] {
            // Both IIb and II fill the second degree and there is no third.
            DiatonicScale("x", Numeral::I, Numeral::IIFlat, Numeral::II, Numeral::IV, Numeral::V, Numeral::VI,
                          Numeral::VII);
        },
        oneOrMoreInvalid));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { PentatonicScale("x", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V); },
        oneOrMoreInvalid));
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { Mode("x", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VII, Numeral::VI); },
        "Argument 'numerals' was invalid. 'numerals' must be sorted in ascending order"))
        << "scale checks come first";
}

TEST(Scale, NamedScalesHaveTheirNumerals)
{
    EXPECT_EQ(namesOf(PentatonicScale::major), "I II III V VI");
    EXPECT_EQ(namesOf(PentatonicScale::minor), "I II IIIb V VIb");
    EXPECT_EQ(namesOf(ChromaticScale::chromatic), "I IIb II IIIb III IV Vb V VIb VI VIIb VII");
    EXPECT_TRUE(ChromaticScale::chromatic.contains(Numeral::IVSharp));
    // getNumeralAt takes a degree, not an index; Lydian's fourth degree is raised and Locrian's
    // fifth is lowered.
    EXPECT_EQ(Mode::lydian.getNumeralAt(ScaleDegree::IV), Numeral::IVSharp);
    EXPECT_EQ(Mode::locrian.getNumeralAt(ScaleDegree::V), Numeral::VFlat);
    EXPECT_EQ(Mode::dorian.getRoot(), Numeral::I);
}

//==============================================================================
// The church modes are rotations of the major scale, so their chord qualities are too.
TEST(Mode, TriadsAndTetradsOfTheChurchModesAreRotationsOfIonian)
{
    // The array order is the rotation count: entry r starts on Ionian's degree r + 1.
    const Mode* modes[] = { &Mode::ionian,     &Mode::dorian,  &Mode::phrygian, &Mode::lydian,
                            &Mode::mixolydian, &Mode::aeolian, &Mode::locrian };
    const auto ionianTriads = splitWords("maj min min maj maj min dim");
    const auto ionianTetrads = splitWords("maj7 min7 min7 maj7 7 min7 hdim7");

    for (size_t rotation = 0; rotation < 7; ++rotation)
    {
        for (int degree = 1; degree <= 7; ++degree)
        {
            // Example: Dorian is rotation 1, so its degree 7 gives (7 - 1 + 1) % 7 = 0, Ionian's
            // first degree, and expects maj and maj7.
            const auto ionianIndex = (static_cast<size_t>(degree) - 1 + rotation) % 7;
            const auto& mode = *modes[rotation];

            // The second argument is the number of stacked notes: 3 gives a triad, 4 a tetrad.
            EXPECT_EQ(mode.getChordTypeAt(degree, 3).getShorthand(), ionianTriads[ionianIndex])
                << mode.getShorthand() << " " << degree;
            EXPECT_EQ(mode.getChordTypeAt(degree, 4).getShorthand(), ionianTetrads[ionianIndex])
                << mode.getShorthand() << " " << degree;
            // The triad on a degree is rooted on that degree's numeral.
            EXPECT_EQ(mode.getTriadAt(degree).getRoot(), mode.getNumeralAt(degree));
            EXPECT_EQ(mode.getTetradAt(degree).getChordType().getShorthand(), ionianTetrads[ionianIndex]);
        }
    }

    // Chord names join the root numeral and the type shorthand with a colon; Mixolydian's seventh
    // degree is the flat VII.
    EXPECT_EQ(Mode::ionian.getTetradAt(ScaleDegree::V).getName(), "V:7");
    EXPECT_EQ(Mode::mixolydian.getTriadAt(ScaleDegree::VII).getName(), "VIIb:maj");
    EXPECT_EQ(Mode::ionian.getTetradAt(ScaleDegree::VII).getName(), "VII:hdim7");
}

// One scale with its expected triad and tetrad shorthands, one space-separated word per degree in
// degree order.
struct MinorScaleCase
{
    const DiatonicScale* scale;
    const char* triads;
    const char* tetrads;
};

TEST(Mode, MinorScalesStackOnlyCatalogueChords)
{
    // "-" marks a stack that is no catalogue chord (minor-major seventh, augmented-major seventh).
    const MinorScaleCase cases[] = {
        { &DiatonicScale::harmonicMinor, "min dim aug min maj maj dim", "- hdim7 - min7 7 maj7 dim7" },
        { &DiatonicScale::melodicMinor, "min min aug maj maj dim dim", "- min7 - 7 7 hdim7 hdim7" },
    };

    for (const auto& c : cases)
    {
        const auto triads = splitWords(c.triads);
        const auto tetrads = splitWords(c.tetrads);

        for (int degree = 1; degree <= 7; ++degree)
        {
            const auto index = static_cast<size_t>(degree - 1);
            EXPECT_EQ(c.scale->getTriadAt(degree).getChordType().getShorthand(), triads[index])
                << c.scale->getShorthand() << " " << degree;

            if (tetrads[index] == "-")
                EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>([&] { c.scale->getTetradAt(degree); },
                                                                        oneOrMoreInvalid))
                    << c.scale->getShorthand() << " " << degree;
            else
                EXPECT_EQ(c.scale->getTetradAt(degree).getChordType().getShorthand(), tetrads[index])
                    << c.scale->getShorthand() << " " << degree;
        }
    }
}

TEST(Mode, StacksWithoutACatalogueTypeThrow)
{
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>([] { Mode::ionian.getChordTypeAt(ScaleDegree::I, 5); },
                                                            oneOrMoreInvalid))
        << "a five-note stack within one octave has a second, not a ninth";
    // Two-note stacks match no catalogue type either.
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>([] { Mode::ionian.getChordTypeAt(ScaleDegree::I, 2); },
                                                            oneOrMoreInvalid));
}

// One degree with the tensions it should have, in the order getTensions returns them.
struct TensionCase
{
    int degree;
    std::vector<Interval> tensions;
};

TEST(Mode, TensionsLeaveOutNotesAMinorSecondAboveAChordTone)
{
    // Available tensions on the diatonic triads of a major key, as jazz harmony teaches them.
    const TensionCase cases[] = {
        { 1, { Interval::majorNinth, Interval::majorThirteenth } },                            // C: F over E
        { 2, { Interval::majorNinth, Interval::perfectEleventh, Interval::majorThirteenth } }, // Dm: none
        { 3, { Interval::perfectEleventh } },                                                  // Em: F over E, C over B
        { 4, { Interval::majorNinth, Interval::augmentedEleventh, Interval::majorThirteenth } }, // F: none
        { 5, { Interval::majorNinth, Interval::majorThirteenth } },                              // G: C over B
        { 6, { Interval::majorNinth, Interval::perfectEleventh } },                              // Am: F over E
        { 7, { Interval::perfectEleventh, Interval::minorThirteenth } },                         // Bdim: C over B
    };

    for (const auto& c : cases)
        EXPECT_EQ(Mode::ionian.getTensions(c.degree), c.tensions) << "degree " << c.degree;

    // On Dorian's I, II, IV and VI each lie a whole step above a chord tone, so all three tensions
    // stay.
    EXPECT_EQ(Mode::dorian.getTensions(ScaleDegree::I),
              (std::vector<Interval> { Interval::majorNinth, Interval::perfectEleventh, Interval::majorThirteenth }));
    EXPECT_EQ(Mode::lydian.getTensions(ScaleDegree::I),
              (std::vector<Interval> { Interval::majorNinth, Interval::augmentedEleventh, Interval::majorThirteenth }));
    EXPECT_EQ(Mode::phrygian.getTensions(ScaleDegree::I), (std::vector<Interval> { Interval::perfectEleventh }));
}

//==============================================================================
TEST(DiatonicScale, IsMajorWhenTheThirdIsMajor)
{
    EXPECT_TRUE(DiatonicScale::major.isMajor());
    EXPECT_FALSE(DiatonicScale::aeolicMinor.isMajor());
    EXPECT_FALSE(DiatonicScale::harmonicMinor.isMajor());
    EXPECT_FALSE(DiatonicScale::melodicMinor.isMajor());
    // A scale built here, outside the registry, counts as major because its third is III, so
    // isMajor reads the numerals.
    EXPECT_TRUE(DiatonicScale("lyd", Numeral::I, Numeral::II, Numeral::III, Numeral::IVSharp, Numeral::V, Numeral::VI,
                              Numeral::VII)
                    .isMajor());
}

TEST(AllDiatonicScales, RegistryAndFilters)
{
    // Joins the shorthands with spaces; an empty list gives an empty string.
    auto shorthandsOf = [](const std::vector<const DiatonicScale*>& scales) {
        std::string text;

        for (const auto* scale : scales)
            text += (text.empty() ? "" : " ") + scale->getShorthand();

        return text;
    };

    // ASSERT stops the test here, since the index checks below assume exactly four registered
    // scales.
    ASSERT_EQ(AllDiatonicScales::getNumInstances(), 4);
    EXPECT_EQ(AllDiatonicScales::getInstance(0), &DiatonicScale::major);
    EXPECT_EQ(AllDiatonicScales::getInstance(3), &DiatonicScale::melodicMinor);
    // Indices outside 0 to 3 return nullptr instead of throwing.
    EXPECT_EQ(AllDiatonicScales::getInstance(4), nullptr);
    EXPECT_EQ(AllDiatonicScales::getInstance(-1), nullptr);

    EXPECT_EQ(shorthandsOf(AllDiatonicScales::list(AllDiatonicScales::selectAll)), "maj min harmmin melomin");
    EXPECT_EQ(shorthandsOf(AllDiatonicScales::list(AllDiatonicScales::selectMajorAndAeolicMinor)), "maj min");
    EXPECT_EQ(shorthandsOf(AllDiatonicScales::list(AllDiatonicScales::selectMajorMinor)), "maj min harmmin melomin");
    // A null filter selects nothing.
    EXPECT_EQ(shorthandsOf(AllDiatonicScales::list(nullptr)), "");

    const DiatonicScale renamedMajor("ionian", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V,
                                     Numeral::VI, Numeral::VII);
    const DiatonicScale dorian("dorian", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::IV, Numeral::V,
                               Numeral::VI, Numeral::VIIFlat);

    // The filter matches the major scale by its numerals, so a different shorthand still passes.
    EXPECT_TRUE(AllDiatonicScales::selectMajorAndAeolicMinor(renamedMajor));
    EXPECT_FALSE(AllDiatonicScales::selectMajorAndAeolicMinor(DiatonicScale::harmonicMinor));
    // Dorian is not one of the registered major or minor scales, so selectMajorMinor refuses it.
    EXPECT_FALSE(AllDiatonicScales::selectMajorMinor(dorian));
}

} // namespace
