/*
 * Checks how Lumo::ChordDictionary lays out and scores its chords: the built-in major/minor and
 * extended dictionaries, the unit-normalised treble and bass templates of the binary and weighted
 * generators, dictionaries built from a user's LumoDictionary, and the dictionary with inversions
 * appended after the root positions. Each test initialises a dictionary with init or
 * initWithInversions and then reads chords by index. The expected indices rest on the layout the
 * first test proves: index = 12 * type position + root chroma, with the no-chord last when there
 * is one. Template checks go through expectTemplate, which compares all twelve chroma against a
 * sparse map of expected non-zero values.
 */
#include "chord_engine/ChordDictionary.h"
#include "chord_engine/LumoGlobalsImpl.h"
#include "chord_engine/WeightedChordTemplateGenerator.h"
#include "music_theory/AllChordTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace mt = mireo::MusicTheory;

namespace
{
// Template values come from float scaling; 1e-5 is far below the differences that matter.
const float kTolerance = 1e-5f;
// Three tones at 1 have norm sqrt(3), so each becomes 1 / sqrt(3) after normalisation.
const float kTriadTone = 0.57735027f;     // 1 / sqrt(3)
// In the bass template the triad's non-root tones weigh half the root, divided by the same
// sqrt(3).
const float kTriadBassTone = 0.28867513f; // 0.5 / sqrt(3)
// The no-chord's templates hold 1 on all twelve chroma, norm sqrt(12); numerically this equals
// kTriadBassTone.
const float kUniform = 0.28867513f;       // 1 / sqrt(12)

// Expects the 12 template values to be `value` at the given chroma and 0 elsewhere.
void expectTemplate(const Vector<float>& values, const std::map<int, float>& nonZero)
{
    // ASSERT in a void helper returns from the helper only, so the caller's later checks still
    // run.
    ASSERT_EQ(values.size(), 12);
    for (int chroma = 0; chroma < 12; ++chroma)
    {
        // Chroma left out of the map are expected at 0, so a stray non-zero value anywhere fails,
        // and the message names the chroma.
        const auto it = nonZero.find(chroma);
        EXPECT_NEAR(values[chroma], it == nonZero.end() ? 0.0f : it->second, kTolerance) << "chroma " << chroma;
    }
}

// numChords counts the trailing no-chord; typeShorthands lists the types in index order, each one
// covering twelve consecutive indices.
struct DictionaryCase
{
    Lumo::ChordDictionary::DictionaryType type;
    int numChords;
    std::vector<std::string> typeShorthands;
};

class BuiltInDictionary : public ::testing::TestWithParam<DictionaryCase>
{
};
} // namespace

TEST_P(BuiltInDictionary, HoldsEveryTypeOnAllTwelveRootsThenTheNoChord)
{
    const auto c = GetParam();
    Lumo::ChordDictionary dictionary;
    dictionary.init(c.type, Lumo::ChordDictionary::kBinary);
    ASSERT_EQ(dictionary.getNumChords(), c.numChords);
    // The no-chord sits last: with 25 chords its index is 24.
    EXPECT_EQ(dictionary.getIndexOfEmptyChord(), c.numChords - 1);
    EXPECT_EQ(dictionary[c.numChords - 1].getName(), "N");
    const char* const roots[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int i = 0; i < c.numChords - 1; ++i)
    {
        // Index i is root i % 12 with type i / 12; for example i = 13 gives "C#:min" in the
        // major/minor dictionary.
        EXPECT_EQ(dictionary[i].getName(), std::string(roots[i % 12]) + ":" + c.typeShorthands[size_t(i / 12)])
            << "chord " << i;
        // Every built-in chord has likelihood exactly 1.
        EXPECT_EQ(dictionary[i].getLikelihood(), 1.0f);
    }
}

// Twelve roots per type plus the no-chord: 12 * 2 + 1 = 25 and 12 * 11 + 1 = 133.
INSTANTIATE_TEST_SUITE_P(EngineDictionaries, BuiltInDictionary,
                         ::testing::Values(DictionaryCase { Lumo::ChordDictionary::kMajorMinor, 25, { "maj", "min" } },
                                           DictionaryCase { Lumo::ChordDictionary::kTriadsSixthsOrSevenths,
                                                            133,
                                                            { "maj", "min", "dim", "aug", "maj7", "min7", "7", "dim7",
                                                              "hdim7", "maj6", "min6" } }));

TEST(ChordTemplates, MajorMinorTemplatesAfterNormalisation)
{
    Lumo::ChordDictionary dictionary;
    dictionary.init(Lumo::ChordDictionary::kMajorMinor, Lumo::ChordDictionary::kBinary);
    // Chord 0 is C major on chroma 0, 4 and 7; the bass template keeps the root at full weight and
    // halves the other tones.
    expectTemplate(dictionary[0].getTrebleTemplate(), { { 0, kTriadTone }, { 4, kTriadTone }, { 7, kTriadTone } });
    expectTemplate(dictionary[0].getBassTemplate(),
                   { { 0, kTriadTone }, { 4, kTriadBassTone }, { 7, kTriadBassTone } });
    // 21 = 12 * 1 + 9: the second type, min, on root A.
    ASSERT_EQ(dictionary[21].getName(), "A:min");
    expectTemplate(dictionary[21].getTrebleTemplate(), { { 9, kTriadTone }, { 0, kTriadTone }, { 4, kTriadTone } });
    expectTemplate(dictionary[21].getBassTemplate(),
                   { { 9, kTriadTone }, { 0, kTriadBassTone }, { 4, kTriadBassTone } });
    std::map<int, float> uniform;
    for (int chroma = 0; chroma < 12; ++chroma)
        uniform[chroma] = kUniform;
    // Index 24, the no-chord, has flat treble and bass templates.
    expectTemplate(dictionary[24].getTrebleTemplate(), uniform);
    expectTemplate(dictionary[24].getBassTemplate(), uniform);
}

TEST(ChordTemplates, FourToneChordsAreHalvesAndQuarters)
{
    Lumo::ChordDictionary dictionary;
    dictionary.init(Lumo::ChordDictionary::kTriadsSixthsOrSevenths, Lumo::ChordDictionary::kBinary);
    // "7" is the seventh type in the list, at position 6, and G is root 7, so the index is 79.
    const auto& g7 = dictionary[12 * 6 + 7];
    ASSERT_EQ(g7.getName(), "G:7");
    // Four tones at 1 have norm 2, so each is 0.5; the bass halves the non-root tones to 0.25.
    expectTemplate(g7.getTrebleTemplate(), { { 7, 0.5f }, { 11, 0.5f }, { 2, 0.5f }, { 5, 0.5f } });
    expectTemplate(g7.getBassTemplate(), { { 7, 0.5f }, { 11, 0.25f }, { 2, 0.25f }, { 5, 0.25f } });
}

TEST(ChordTemplates, WeightedGeneratorWeighsSeventhsOneAndAHalf)
{
    const Lumo::WeightedChordTemplateGenerator generator;
    const Lumo::Chord cMajorSeventh(mt::PitchClass::C, mt::ChordType::majorSeventh, generator, 1.0f);
    // C, E and G at weight 1 and B at 1.5: 1 + 1 + 1 + 2.25 = 5.25.
    const float norm = std::sqrt(5.25f);
    expectTemplate(cMajorSeventh.getTrebleTemplate(),
                   { { 0, 1.0f / norm }, { 4, 1.0f / norm }, { 7, 1.0f / norm }, { 11, 1.5f / norm } });
    // The bass template is scaled with the treble template's norm.
    expectTemplate(cMajorSeventh.getBassTemplate(),
                   { { 0, 1.0f / norm }, { 4, 0.5f / norm }, { 7, 0.5f / norm }, { 11, 0.5f / norm } });
}

TEST(ChordTemplates, RootOnlyBassShape)
{
    Vector<float> values;
    // For a minor seventh only the root, at relative chroma 0, is set, to 1 and without
    // normalisation.
    Lumo::ChordTemplateGenerator::rootOnlyBassChroma(mt::ChordType::minorSeventh, values);
    expectTemplate(values, { { 0, 1.0f } });
}

TEST(CustomDictionary, KeepsTheUsersChordsOrderAndLikelihoods)
{
    LumoDictionary user;
    // User chords keep their insertion order and the likelihood given here, 0.9 and then 0.5.
    user.AddChord(LumoGlobals::Chord(LumoGlobals::kPitchClassC, LumoGlobals::kChordTypeMajor), 0.9f);
    user.AddChord(LumoGlobals::Chord(), 0.5f);
    Lumo::ChordDictionary dictionary;
    dictionary.init(user, Lumo::ChordDictionary::kBinary);
    ASSERT_EQ(dictionary.getNumChords(), 2);
    // The default-constructed Chord is taken as the no-chord, so the empty index is its position,
    // 1.
    EXPECT_EQ(dictionary.getIndexOfEmptyChord(), 1);
    EXPECT_EQ(dictionary[0].getName(), "C:maj");
    EXPECT_EQ(dictionary[0].getLikelihood(), 0.9f);
    EXPECT_EQ(dictionary[1].getLikelihood(), 0.5f);
    // contains matches both root and type, so C minor, never added, is absent.
    EXPECT_TRUE(dictionary.contains(mt::Chord(mt::PitchClass::C, mt::ChordType::major)));
    EXPECT_FALSE(dictionary.contains(mt::Chord(mt::PitchClass::C, mt::ChordType::minor)));
}

TEST(CustomDictionary, WithoutTheNoChordHasNoEmptyIndex)
{
    LumoDictionary user;
    user.AddChord(LumoGlobals::Chord(LumoGlobals::kPitchClassE, LumoGlobals::kChordTypeMinor), 1.0f);
    Lumo::ChordDictionary dictionary;
    dictionary.init(user, Lumo::ChordDictionary::kBinary);
    EXPECT_EQ(dictionary.getNumChords(), 1);
    // No default Chord was added, so there is no no-chord and the index is -1.
    EXPECT_EQ(dictionary.getIndexOfEmptyChord(), -1);
    // E minor is E, G and B on chroma 4, 7 and 11, each at 1 / sqrt(3).
    expectTemplate(dictionary[0].getTrebleTemplate(), { { 4, kTriadTone }, { 7, kTriadTone }, { 11, kTriadTone } });
}

TEST(BuiltInDictionaryChoice, UnknownTypesSelectNothingAndUnknownChromaBuildsNothing)
{
    Lumo::ChordDictionary dictionary;
    // 9 is not a DictionaryType this dictionary builds.
    dictionary.init(static_cast<Lumo::ChordDictionary::DictionaryType>(9), Lumo::ChordDictionary::kBinary);
    EXPECT_EQ(dictionary.getNumChords(), 1); // the no-chord alone
    // Re-initialising replaces the earlier contents: with an unknown chroma type the count drops
    // from 1 to 0, and even the no-chord is gone.
    dictionary.init(Lumo::ChordDictionary::kMajorMinor, static_cast<Lumo::ChordDictionary::ChromaType>(2));
    EXPECT_EQ(dictionary.getNumChords(), 0);
    EXPECT_EQ(dictionary.getIndexOfEmptyChord(), -1);
}

namespace
{
// Wraps the chord and its bass offset in a LumoGlobals::Chord to get the name with a bass suffix
// such as "/3"; root positions come out without one, as "A:min" at the end shows.
std::string nameWithBass(const Lumo::Chord& chord)
{
    return LumoGlobals::Chord(new LumoGlobals::Chord::Impl(chord, chord.getBassSemitones())).GetName();
}
} // namespace

TEST(InversionsDictionary, StartsWithTheExtendedDictionaryUnchangedAndEndsWithTheNoChord)
{
    const auto generator = Lumo::ChordDictionary::getTemplateGenerator(Lumo::ChordDictionary::kBinary);
    Lumo::ChordDictionary extended;
    extended.init(Lumo::ChordDictionary::kTriadsSixthsOrSevenths, Lumo::ChordDictionary::kBinary);
    Lumo::ChordDictionary inversions;
    // The first predicate selects the root-position types and the second the types that get
    // inversions; 0.9 becomes each inversion's likelihood.
    inversions.initWithInversions(&mt::AllChordTypes::isTriadSixthOrSeventh, &mt::AllChordTypes::isTriadOrSeventh,
                                  *generator, 0.9f);

    // 132 root positions; maj, min, dim over two tones and maj7, min7, 7, hdim7 over three,
    // on twelve roots; the no-chord.
    ASSERT_EQ(inversions.getNumChords(), 132 + 12 * (3 * 2 + 4 * 3) + 1);
    // The no-chord stays last, after all the inversions.
    EXPECT_EQ(inversions.getIndexOfEmptyChord(), inversions.getNumChords() - 1);
    EXPECT_EQ(inversions[inversions.getNumChords() - 1].getName(), "N");
    // The first 132 entries equal the extended dictionary's entries in name, bass and exact
    // template values.
    for (int i = 0; i < 132; ++i)
    {
        EXPECT_EQ(inversions[i].getName(), extended[i].getName());
        EXPECT_EQ(inversions[i].getBassSemitones(), 0);
        EXPECT_EQ(inversions[i].getLikelihood(), 1.0f);
        for (int chroma = 0; chroma < 12; ++chroma)
        {
            EXPECT_EQ(inversions[i].getTrebleTemplate()[chroma], extended[i].getTrebleTemplate()[chroma]);
            EXPECT_EQ(inversions[i].getBassTemplate()[chroma], extended[i].getBassTemplate()[chroma]);
        }
    }

    std::map<std::string, int> seen;
    for (int i = 132; i < inversions.getNumChords() - 1; ++i)
    {
        const auto& chord = inversions[i];
        // Every appended chord has a non-zero bass offset and the likelihood 0.9 passed above.
        EXPECT_NE(chord.getBassSemitones(), 0) << i;
        EXPECT_EQ(chord.getLikelihood(), 0.9f);
        ++seen[nameWithBass(chord)];
    }
    // Samples, each present exactly once: the triads over their third and fifth, and the sevenths
    // over their third, fifth and seventh.
    for (const char* name : { "C:maj/3", "C:maj/5", "A:min/b3", "A:min/5", "B:dim/b3", "B:dim/b5", "G:7/3", "G:7/5",
                              "G:7/b7", "F:maj7/7", "D:min7/b7", "B:hdim7/b7" })
        EXPECT_EQ(seen[name], 1) << name;
    // Inverted augmented triads and diminished sevenths are other roots' root positions.
    for (const char* name : { "C:aug/3", "C:aug/#5", "C:dim7/b3", "C:dim7/bb7", "C:maj6/6", "C:min6/b3" })
        EXPECT_EQ(seen.count(name), 0u) << name;
    // seen holds each name once, so a duplicate would leave it smaller than the count of
    // inversions (total minus 132 root positions minus the no-chord).
    EXPECT_EQ(seen.size(), size_t(inversions.getNumChords() - 133)); // no chord twice
}

TEST(InversionsDictionary, BassTemplateEmphasisesTheSoundingBassNote)
{
    const auto generator = Lumo::ChordDictionary::getTemplateGenerator(Lumo::ChordDictionary::kBinary);
    // C major over E: the treble template is C major's, the bass leans on E.
    const Lumo::Chord cOverE(mt::PitchClass::C, mt::ChordType::major, *generator, 1.0f, 4);
    // The last constructor argument is the bass offset in semitones: 4 above C is E.
    expectTemplate(cOverE.getTrebleTemplate(), { { 0, kTriadTone }, { 4, kTriadTone }, { 7, kTriadTone } });
    // Compared with root position, E and C swap roles: E takes the full weight and C is halved.
    expectTemplate(cOverE.getBassTemplate(), { { 4, kTriadTone }, { 0, kTriadBassTone }, { 7, kTriadBassTone } });
    // G7 over F.
    const Lumo::Chord gOverF(mt::PitchClass::G, mt::ChordType::seventh, *generator, 1.0f, 10);
    // Bass offset 10 above G lands on F: (7 + 10) % 12 = 5, which takes 0.5 while the other three
    // tones take 0.25.
    expectTemplate(gOverF.getBassTemplate(), { { 5, 0.5f }, { 7, 0.25f }, { 11, 0.25f }, { 2, 0.25f } });
}

TEST(CustomDictionary, UserChordsKeepTheirBass)
{
    LumoDictionary user;
    // The third argument gives the bass pitch class; C under A minor is stored as offset 3 and
    // named "/b3".
    user.AddChord(
        LumoGlobals::Chord(LumoGlobals::kPitchClassA, LumoGlobals::kChordTypeMinor, LumoGlobals::kPitchClassC), 1.0f);
    user.AddChord(LumoGlobals::Chord(LumoGlobals::kPitchClassA, LumoGlobals::kChordTypeMinor), 1.0f);
    Lumo::ChordDictionary dictionary;
    dictionary.init(user, Lumo::ChordDictionary::kBinary);
    ASSERT_EQ(dictionary.getNumChords(), 2);
    EXPECT_EQ(nameWithBass(dictionary[0]), "A:min/b3");
    // The bass template leans on C, chroma 0, with A and E halved.
    expectTemplate(dictionary[0].getBassTemplate(),
                   { { 0, kTriadTone }, { 9, kTriadBassTone }, { 4, kTriadBassTone } });
    // The same chord without a bass stays a separate entry and has no suffix.
    EXPECT_EQ(nameWithBass(dictionary[1]), "A:min");
}
