/*
 * Tests for pitches, a spelled pitch class paired with an octave number, and for frequency types.
 * The pitch tests check names, MIDI numbers, the octave lower bound, enharmonic equivalence,
 * interval steps across octave boundaries, staff positions and equal-tempered frequencies. The
 * frequency tests check unit conversions, the _Hz, _st and _ct literals, and how a frequency ratio
 * moves a frequency.
 */
#include "music_theory/Frequency.h"
#include "music_theory/FrequencyRatio.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/Pitch.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::throwsWithMessage;

namespace
{

struct MidiCase
{
    const char* pitchClass;
    int octave;
    const char* name;
    int midiNumber;
};

TEST(Pitch, NamesAndMidiNumbersFollowScientificPitchNotation)
{
    // The octave follows the letter, not the sound, with MIDI = 12 * (octave + 1) + chroma +
    // modifier. B#3 is 48 + 11 + 1 = 60, the same as C4, and B##4 is 60 + 11 + 2 = 73.
    const MidiCase cases[] = {
        { "C", 4, "C4", 60 },     { "A", 4, "A4", 69 },     { "B#", 3, "B#3", 60 }, { "Cb", 4, "Cb4", 59 },
        { "C", -1, "C-1", 0 },    { "F#", -1, "F#-1", 6 },  { "Bb", 3, "Bb3", 58 }, { "G", 9, "G9", 127 },
        { "Ebb", 2, "Ebb2", 38 }, { "B##", 4, "B##4", 73 },
    };

    for (const auto& c : cases)
    {
        const Pitch pitch(PitchClass(c.pitchClass), c.octave);
        EXPECT_EQ(pitch.getName(), c.name);
        EXPECT_EQ(pitch.getMIDINumber(), c.midiNumber) << c.name;
    }
}

TEST(Pitch, OctaveBelowMinusOneIsRejected)
{
    // Octave -1 is the floor, and stepping below C-1 through subtraction raises the same octave
    // error.
    EXPECT_TRUE(throwsWithMessage<InvalidArgumentException>(
        [] { Pitch(PitchClass::C, -2); }, "Argument 'iOctave' was invalid. 'iOctave' is smaller than -1"));
    EXPECT_TRUE(
        throwsWithMessage<InvalidArgumentException>([] { Pitch(PitchClass::C, -1) - Interval::minorSecond; },
                                                    "Argument 'iOctave' was invalid. 'iOctave' is smaller than -1"));
    // A default-constructed pitch equals none at octave 0.
    EXPECT_EQ(Pitch(), Pitch(PitchClass::none, 0));
}

TEST(Pitch, EnharmonicEquivalenceIsSameKeyOnThePiano)
{
    EXPECT_TRUE(Pitch(PitchClass::BSharp, 3).isEnharmonicEquivalentOf(Pitch(PitchClass::C, 4)));
    EXPECT_NE(Pitch(PitchClass::BSharp, 3), Pitch(PitchClass::C, 4));
    // B#4 sounds an octave above C4, so only B#3 matches C4.
    EXPECT_FALSE(Pitch(PitchClass::BSharp, 4).isEnharmonicEquivalentOf(Pitch(PitchClass::C, 4)));
    EXPECT_TRUE(Pitch(PitchClass::CFlat, 4).isEnharmonicEquivalentOf(Pitch(PitchClass::B, 3)));
}

struct PitchStepCase
{
    const char* from;
    int fromOctave;
    Interval interval;
    const char* to;
    int toOctave;
};

TEST(Pitch, AddingAnIntervalCrossesOctavesAtC)
{
    // The octave number changes at the letter C, not at the sound C. B3 plus a minor second gives
    // C4, while Cb4 plus an octave gives Cb5 even though Cb4 sounds like B3.
    const PitchStepCase cases[] = {
        { "E", 4, Interval::minorSixth, "C", 5 },    { "B", 3, Interval::minorSecond, "C", 4 },
        { "D", 0, -Interval::majorSecond, "C", 0 },  { "D", -1, -Interval::majorSecond, "C", -1 },
        { "C", 4, -Interval::minorSecond, "B", 3 },  { "Cb", 4, Interval::octave, "Cb", 5 },
        { "B#", 3, Interval::minorSecond, "C#", 4 }, { "G", 2, Interval::majorThirteenth, "E", 4 },
        { "A", 4, -Interval::majorNinth, "G", 3 },   { "F", 3, Interval::augmentedFourth, "B", 3 },
    };

    for (const auto& c : cases)
    {
        const Pitch from(PitchClass(c.from), c.fromOctave);
        const Pitch expected(PitchClass(c.to), c.toOctave);
        EXPECT_EQ((from + c.interval).getName(), expected.getName()) << c.from << c.fromOctave;
        // Pitch differences must give back the full signed interval, including compound and
        // descending ones.
        EXPECT_EQ(expected - from, c.interval) << "the difference of the two pitches is the interval";
        EXPECT_EQ((expected - c.interval).getName(), from.getName());
    }
}

TEST(Pitch, DifferenceKeepsCompoundAndDescendingIntervals)
{
    const Pitch c4(PitchClass::C, 4), c5(PitchClass::C, 5);

    EXPECT_EQ(c5 - c4, Interval(8, 12));
    EXPECT_EQ(c4 - c5, Interval(-8, -12));
    EXPECT_EQ(c4 - c4, Interval::unison);
    // The staff position counts letters only, as 7 * octave + letter position: C4 is 28, and B#3
    // is 21 + 6 = 27 because its accidental is ignored.
    EXPECT_EQ(Pitch(PitchClass::C, 4).getAbsoluteStaffPosition(), 28);
    EXPECT_EQ(Pitch(PitchClass::BSharp, 3).getAbsoluteStaffPosition(), 27);
}

TEST(Pitch, EqualTemperedFrequencies)
{
    // Frequencies are equal-tempered from the A4 reference, scaling by 2 to the power of the
    // semitone distance over 12: C4 is nine semitones below A4, so 440 * 2^(-9/12) ≈ 261.6256.
    EXPECT_EQ(Pitch(PitchClass::A, 4).getFrequencyInHz(440.0f), 440.0f);
    EXPECT_EQ(Pitch(PitchClass::A, 5).getFrequencyInHz(440.0f), 880.0f);
    EXPECT_EQ(Pitch(PitchClass::A, 3).getFrequencyInHz(442.0f), 221.0f);
    // Single precision carries about 7 significant digits.
    EXPECT_NEAR(Pitch(PitchClass::C, 4).getFrequencyInHz(440.0f), 261.6256f, 1e-3f);
    EXPECT_NEAR(Pitch(PitchClass::C, 4).getFrequency(440_Hz).inHz(), 261.6255653005986, 1e-9);
    EXPECT_NEAR(Pitch(PitchClass::E, 2).getFrequency(440_Hz).inHz(), 82.40688922821747, 1e-9);
    // G##4 has MIDI number 69, the same key as A4, so it gets exactly the reference frequency.
    EXPECT_EQ(Pitch(PitchClass::GDoubleSharp, 4).getFrequency(440_Hz).inHz(), 440.0);
}

//==============================================================================
TEST(Frequency, UnitConversions)
{
    const auto a4 = 440_Hz;

    // A default Frequency is 0 Hz, and the double conversion yields hertz.
    EXPECT_EQ(Frequency().inHz(), 0.0);
    EXPECT_EQ(static_cast<double>(a4), 440.0);
    EXPECT_EQ(Frequency::fromHz(27.5).inHz(), 27.5);
    EXPECT_EQ((27.5_Hz).inHz(), 27.5);
    EXPECT_EQ(a4.inRadiansPerSecond(), 440.0 * 6.2831854820251465);
    // Both constants are 2 pi rounded to single precision, so the round trip is good to
    // about 2e-8 relative, not to double precision.
    EXPECT_NEAR(Frequency::fromRadiansPerSecond(a4.inRadiansPerSecond()).inHz(), 440.0, 440.0 * 5e-8);
    // The expected value is 1 divided by single-precision 2 pi, carried out in double.
    EXPECT_EQ(Frequency::fromRadiansPerSecond(1.0).inHz(), 0.15915493667125702);
    // The period is the reciprocal of the frequency in hertz.
    EXPECT_DOUBLE_EQ(a4.getPeriodInSeconds(), 1.0 / 440.0);
    EXPECT_DOUBLE_EQ(Frequency::fromPeriodInSeconds(0.002).inHz(), 500.0);
}

TEST(Frequency, RatiosMoveFrequenciesByMusicalIntervals)
{
    const auto a4 = 440_Hz;

    // Semitone literals scale by 2^(n/12), so 12 semitones doubles the frequency and 1200 cents
    // does the same.
    EXPECT_DOUBLE_EQ((a4 + 12_st).inHz(), 880.0);
    EXPECT_DOUBLE_EQ((a4 - 12_st).inHz(), 220.0);
    EXPECT_DOUBLE_EQ((a4 + 1200_ct).inHz(), 880.0);
    EXPECT_NEAR((a4 + 7_st).inHz(), 659.2551138257398, 1e-9);
    // Fractional semitones are allowed: 440 * 2^(0.5/12) ≈ 452.893.
    EXPECT_NEAR((a4 + 0.5_st).inHz(), 452.8929841231365, 1e-9);
    EXPECT_DOUBLE_EQ((a4 * 1.5).inHz(), 660.0);
    EXPECT_DOUBLE_EQ((a4 / 4.0).inHz(), 110.0);
    // Dividing two frequencies gives a FrequencyRatio: 660 / 440 = 1.5, and 1200 * log2(1.5) ≈
    // 701.955 cents.
    EXPECT_DOUBLE_EQ(static_cast<double>(880_Hz / a4), 2.0);
    EXPECT_NEAR((660_Hz / a4).inCents(), 701.955, 1e-3);
}

TEST(FrequencyRatio, ConversionsBetweenOctavesSemitonesAndCents)
{
    EXPECT_EQ(static_cast<double>(FrequencyRatio()), 1.0);
    EXPECT_DOUBLE_EQ(FrequencyRatio(2.0).inOctaves(), 1.0);
    EXPECT_DOUBLE_EQ(FrequencyRatio(2.0).inSemitones(), 12.0);
    // Cents are 1200 * log2(ratio), so a ratio of 4 gives 2400 and a ratio of 0.5 gives -1200.
    EXPECT_DOUBLE_EQ(FrequencyRatio(4.0).inCents(), 2400.0);
    EXPECT_NEAR(FrequencyRatio(0.5).inCents(), -1200.0, 1e-9);
    EXPECT_DOUBLE_EQ(static_cast<double>(FrequencyRatio::fromOctaves(-1.0)), 0.5);
    EXPECT_NEAR(FrequencyRatio::fromSemitones(3.0).inSemitones(), 3.0, 1e-12);
    EXPECT_NEAR(FrequencyRatio::fromCents(-37.0).inCents(), -37.0, 1e-9);
    EXPECT_LT(6_st, 7_st);
    // Ratios compare by value: 1.5 is slightly above 2^(7/12) ≈ 1.4983.
    EXPECT_GT(FrequencyRatio(1.5), 7_st) << "the just fifth is two cents wider than the tempered one";
    // 100 cents and 1 semitone must come out equal under exact comparison.
    EXPECT_EQ(100_ct, 1_st);
}

} // namespace
