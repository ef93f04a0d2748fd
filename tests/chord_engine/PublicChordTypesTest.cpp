/*
 * Checks the public chord, key, result and dictionary types against the music theory library they
 * convert to. A chord is built from a root, a type and an optional bass. It is named
 * "root:shorthand", with an optional "/degree" for the bass, and is parsed back through
 * Chord::Impl. A conversion without a counterpart throws std::invalid_argument whose message is
 * just the argument name, and expectInvalidArgument checks that message. Sequence elements and
 * LumoResult give invalid or empty values for defaults and out-of-range indices, while
 * LumoDictionary keeps chords in insertion order with one likelihood each and answers with numeric
 * codes.
 */
#include "chord_engine/LumoDictionary.h"
#include "chord_engine/LumoGlobalsImpl.h"
#include "chord_engine/LumoResult.h"
#include "music_theory/ChordType.h"
#include "music_theory/PitchClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace LumoGlobals;
namespace mt = mireo::MusicTheory;
using Element = LumoResultIf::ChordSequenceElement;

namespace
{
// Fails the test if the call returns normally, and matches the exception text exactly against the
// argument name. An exception of any other type is not caught here and goes on to the test
// framework.
void expectInvalidArgument(const std::function<void()>& call, const std::string& argumentName)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception, expected one naming " << argumentName;
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_EQ(std::string(e.what()), argumentName);
    }
}
} // namespace

TEST(PublicChord, DefaultIsTheNoChord)
{
    const Chord none;
    // The default chord equals the explicit pair of no root and no type, has the name "N" and has
    // no pitches.
    EXPECT_EQ(none, Chord(kPitchClassNone, kChordTypeNone));
    EXPECT_EQ(none.GetName(), "N");
    EXPECT_TRUE(none.GetPitches().empty());
    EXPECT_EQ(none.GetRootPitch(), kPitchClassNone);
    EXPECT_EQ(none.GetChordType(), kChordTypeNone);
}

TEST(PublicChord, EveryRootAndTypeSurvivesTheLibraryRoundTrip)
{
    // Types 1 through 11 are covered; type 12 and type -1 are shown below to throw "chordType".
    for (int root = 0; root < 12; ++root)
        for (int type = 1; type < 12; ++type)
        {
            const Chord chord(static_cast<PitchClass>(root), static_cast<ChordType>(type));
            EXPECT_EQ(chord.GetRootPitch(), root);
            EXPECT_EQ(chord.GetChordType(), type);
            // The root is listed first, not the lowest pitch class, as the A minor seventh case
            // below shows.
            EXPECT_EQ(chord.GetPitches().front(), root);
        }
}

TEST(PublicChord, PitchesAndNames)
{
    EXPECT_EQ(Chord(kPitchClassC, kChordTypeMajor).GetPitches(), (std::vector<int> { 0, 4, 7 }));
    // Pitches run upward from the root and wrap at 12, so A (9) is followed by 0, 4 and 7 rather
    // than being sorted.
    EXPECT_EQ(Chord(kPitchClassA, kChordTypeMinorSeventh).GetPitches(), (std::vector<int> { 9, 0, 4, 7 }));
    EXPECT_EQ(Chord(kPitchClassASharp, kChordTypeMinorSeventh).GetName(), "A#:min7");
    EXPECT_EQ(Chord(kPitchClassFSharp, kChordTypeHalfDiminishedSeventh).GetName(), "F#:hdim7");
    EXPECT_EQ(Chord(kPitchClassG, kChordTypeSeventh).GetName(), "G:7");
}

TEST(PublicChord, CopiesAreDeepAndIndependent)
{
    Chord a(kPitchClassD, kChordTypeMinor);
    Chord b(a);
    Chord c;
    c = a;
    // Reassigning a after b and c were taken from it must not change them, which shows the copies
    // share no state with a.
    a = Chord(kPitchClassE, kChordTypeMajor);
    a = a; // self-assignment keeps the value
    EXPECT_EQ(a.GetName(), "E:maj");
    EXPECT_EQ(b.GetName(), "D:min");
    EXPECT_EQ(c, b);
    EXPECT_NE(a, b);
}

TEST(PublicChordConversions, ValuesWithoutCounterpartThrowNamingTheArgument)
{
    // Out-of-range public values such as 12 or -2 have no library pitch class and are rejected.
    expectInvalidArgument([] { Chord::Impl::getMusicTheoryPitchClass(static_cast<PitchClass>(12)); }, "pitchClass");
    expectInvalidArgument([] { Chord::Impl::getMusicTheoryPitchClass(static_cast<PitchClass>(-2)); }, "pitchClass");
    // DFlat has no public counterpart, and the parse tests also reject the flat spelling "Db".
    expectInvalidArgument([] { Chord::Impl::getLumoGlobalsPitchClass(mt::PitchClass::DFlat); }, "pitchClass");
    expectInvalidArgument([] { Chord::Impl::getMusicTheoryChordType(static_cast<ChordType>(12)); }, "chordType");
    // The library's sus4 type has no public chord type to map to.
    expectInvalidArgument([] { Chord::Impl::getLumoGlobalsChordType(mt::ChordType::sus4); }, "chordType");
    expectInvalidArgument([] { Chord(kPitchClassC, static_cast<ChordType>(-1)); }, "chordType");
    // Key type 2 is outside the public key types and fails as "keyType".
    expectInvalidArgument([] { Key::Impl::getMusicTheoryKeyType(static_cast<KeyType>(2)); }, "keyType");
}

TEST(PublicChordConversions, NamesParseBackToChords)
{
    EXPECT_TRUE(Chord::Impl::parseNameString("N") == mt::Chord(mt::PitchClass::none, mt::ChordType::none));
    EXPECT_TRUE(Chord::Impl::parseNameString("A#:min7")
                == mt::Chord(mt::PitchClass::ASharp, mt::ChordType::minorSeventh));
    EXPECT_TRUE(Chord::Impl::parseNameString("G:7") == mt::Chord(mt::PitchClass::G, mt::ChordType::seventh));
    // An empty pitch-class string maps to the library's none rather than throwing.
    EXPECT_TRUE(Chord::Impl::getMusicTheoryPitchClass(std::string()) == mt::PitchClass::none);
    // The error names which part failed: a missing colon or an unknown root gives "name", and an
    // unknown shorthand after the colon gives "shorthand".
    expectInvalidArgument([] { Chord::Impl::parseNameString("Cmaj"); }, "name");
    expectInvalidArgument([] { Chord::Impl::parseNameString("Db:maj"); }, "name");
    expectInvalidArgument([] { Chord::Impl::parseNameString("C:major"); }, "shorthand");
}

namespace
{
// One inverted-chord case: the root, the type, the bass (kPitchClassNone for none) and the
// expected name.
struct InvertedNameCase
{
    PitchClass root;
    ChordType type;
    PitchClass bass;
    std::string name;
};

class InvertedChordName : public ::testing::TestWithParam<InvertedNameCase>
{
};
} // namespace

// The name carries the bass as a degree above the root, spelled after the chord tone, and
// parses back to the same chord with the same bass.
TEST_P(InvertedChordName, NamesTheBassAsADegreeAndParsesBack)
{
    const auto c = GetParam();
    const Chord chord(c.root, c.type, c.bass);
    EXPECT_EQ(chord.GetName(), c.name);
    EXPECT_EQ(chord.GetRootPitch(), c.root);
    EXPECT_EQ(chord.GetChordType(), c.type);
    // With no bass given, the bass reads as the root. IsInverted is true only for a bass that is
    // given and differs from the root.
    EXPECT_EQ(chord.GetBassPitch(), c.bass == kPitchClassNone ? c.root : c.bass);
    EXPECT_EQ(chord.IsInverted(), c.bass != kPitchClassNone && c.bass != c.root);

    int bassSemitones = -1;
    // The bass comes back as semitones above the root, for example 4 for "C:maj/3" because E is
    // four semitones above C.
    const mt::Chord parsed = Chord::Impl::parseNameString(c.name, bassSemitones);
    // Rebuilding from the parsed library chord and the bass semitones has to give an equal chord
    // and the same name.
    const Chord reread(new Chord::Impl(parsed, bassSemitones));
    EXPECT_TRUE(reread == chord) << reread.GetName();
    EXPECT_EQ(reread.GetName(), c.name);
}

// Degrees follow the interval from the root: F over B is 6 semitones and is spelled b5, and A over
// C is 9 semitones and is spelled bb7, after the chord's diminished seventh.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvertedChordName,
    ::testing::Values(InvertedNameCase { kPitchClassC, kChordTypeMajor, kPitchClassE, "C:maj/3" },
                      InvertedNameCase { kPitchClassC, kChordTypeMajor, kPitchClassG, "C:maj/5" },
                      InvertedNameCase { kPitchClassA, kChordTypeMinor, kPitchClassC, "A:min/b3" },
                      InvertedNameCase { kPitchClassG, kChordTypeSeventh, kPitchClassF, "G:7/b7" },
                      InvertedNameCase { kPitchClassG, kChordTypeSeventh, kPitchClassB, "G:7/3" },
                      InvertedNameCase { kPitchClassB, kChordTypeHalfDiminishedSeventh, kPitchClassF, "B:hdim7/b5" },
                      InvertedNameCase { kPitchClassC, kChordTypeAugmented, kPitchClassGSharp, "C:aug/#5" },
                      InvertedNameCase { kPitchClassC, kChordTypeDiminishedSeventh, kPitchClassA, "C:dim7/bb7" },
                      InvertedNameCase { kPitchClassF, kChordTypeMajorSeventh, kPitchClassE, "F:maj7/7" },
                      // A bass outside the chord is kept too ("D:min7/4" would be G in the bass).
                      InvertedNameCase { kPitchClassD, kChordTypeMinor, kPitchClassG, "D:min/4" },
                      // The root as bass, or no bass given, is the plain root position.
                      InvertedNameCase { kPitchClassD, kChordTypeMinor, kPitchClassD, "D:min" },
                      InvertedNameCase { kPitchClassA, kChordTypeMinorSeventh, kPitchClassNone, "A:min7" }));

TEST(PublicChordConversions, BassChangesEqualityButNotRootOrType)
{
    // The bass takes part in equality, so C major over E differs from root-position C major. It
    // also differs from E minor, which shares no root or type with it.
    EXPECT_TRUE(Chord(kPitchClassC, kChordTypeMajor, kPitchClassE) != Chord(kPitchClassC, kChordTypeMajor));
    EXPECT_TRUE(Chord(kPitchClassC, kChordTypeMajor, kPitchClassE) != Chord(kPitchClassE, kChordTypeMinor));
    EXPECT_TRUE(Chord(kPitchClassC, kChordTypeMajor, kPitchClassC) == Chord(kPitchClassC, kChordTypeMajor));
    // The no-chord has no bass, whatever it is given.
    EXPECT_TRUE(Chord(kPitchClassNone, kChordTypeNone, kPitchClassE) == Chord());
    EXPECT_EQ(Chord().GetBassPitch(), kPitchClassNone);
    // The pitch list ignores the bass and keeps the root-first order, without putting E at the
    // front.
    EXPECT_EQ(Chord(kPitchClassC, kChordTypeMajor, kPitchClassE).GetPitches(), (std::vector<int> { 0, 4, 7 }));
    // A bass out of range fails as "pitchClass", the same as a bad root, not as "bass".
    expectInvalidArgument([] { Chord(kPitchClassC, kChordTypeMajor, static_cast<PitchClass>(12)); }, "pitchClass");
}

TEST(PublicChordConversions, BassDegreesParseAndBadOnesThrowNamingTheBass)
{
    struct DegreeCase
    {
        const char* text;
        int semitones;
    };
    // Compound degrees fold into one octave (9 gives 2, #11 gives 6, b13 gives 8), and each sharp
    // or flat moves the degree by one semitone, even when doubled: ##4 gives 7 and bb7 gives 9.
    for (const auto& d : { DegreeCase { "1", 0 }, DegreeCase { "b3", 3 }, DegreeCase { "3", 4 }, DegreeCase { "5", 7 },
                           DegreeCase { "#5", 8 }, DegreeCase { "bb7", 9 }, DegreeCase { "b7", 10 },
                           DegreeCase { "7", 11 }, DegreeCase { "9", 2 }, DegreeCase { "#11", 6 },
                           DegreeCase { "b13", 8 }, DegreeCase { "b2", 1 }, DegreeCase { "##4", 7 } })
        EXPECT_EQ(Chord::Impl::parseDegree(d.text), d.semitones) << d.text;

    int bass = -1;
    // An explicit "/1" is the root itself, so the bass is 0 semitones.
    EXPECT_TRUE(Chord::Impl::parseNameString("C:maj/1", bass) == mt::Chord(mt::PitchClass::C, mt::ChordType::major));
    EXPECT_EQ(bass, 0);
    EXPECT_TRUE(Chord::Impl::parseNameString("G:7", bass) == mt::Chord(mt::PitchClass::G, mt::ChordType::seventh));
    EXPECT_EQ(bass, 0);
    // Each of these fails only in the bass part: it is empty, 0 or 14, has the accidental after
    // the number or no number, holds a letter, space, sign or second slash, or puts a bass on "N".
    for (const char* bad : { "C:maj/", "C:maj/0", "C:maj/14", "C:maj/3b", "C:maj/x", "C:maj/b", "C:maj/ 3", "C:maj/3/5",
                             "N/3", "C:maj/-3", "C:maj/+3" })
        expectInvalidArgument(
            [bad] {
                int b = 0;
                Chord::Impl::parseNameString(bad, b);
            },
            "bass");
    // Without its bass reader a name with a bass is no shorthand.
    expectInvalidArgument([] { Chord::Impl::parseNameString("C:maj/3"); }, "shorthand");
    // When the bass is valid, an unknown shorthand in front of it still reports "shorthand".
    expectInvalidArgument(
        [] {
            int b = 0;
            Chord::Impl::parseNameString("C:major/3", b);
        },
        "shorthand");
}

TEST(PublicKey, DefaultMeansNoKeyAndKeysCompareByValue)
{
    const Key none;
    EXPECT_EQ(none.GetRootPitch(), kPitchClassNone);
    // A default key has no root but still reports the major type.
    EXPECT_EQ(none.GetKeyType(), kKeyTypeMajor);
    const Key fMajor(kPitchClassF, kKeyTypeMajor);
    EXPECT_EQ(fMajor.GetName(), "F:maj");
    EXPECT_EQ(Key(kPitchClassA, kKeyTypeMinor).GetKeyType(), kKeyTypeMinor);
    Key copy;
    copy = fMajor;
    EXPECT_EQ(copy, fMajor);
    // Keys compare by both root and type, so F major and F minor differ.
    EXPECT_NE(copy, Key(kPitchClassF, kKeyTypeMinor));
}

TEST(ChordSequenceElement, DefaultAndInvalidElementsReadAsInvalid)
{
    const Element empty;
    // The start time and probability read as -1 and the chord as the no-chord, whether the element
    // is default-built, built from InvalidObject or copied from an invalid one.
    const Element invalid(Element::Impl::InvalidObject());
    for (const Element& element : { empty, invalid, Element(invalid) })
    {
        EXPECT_FALSE(element.IsValid());
        EXPECT_EQ(element.GetStartTimeInS(), -1.0f);
        EXPECT_EQ(element.GetProbability(), -1.0f);
        EXPECT_EQ(element.GetChord(), Chord());
    }
}

TEST(ChordSequenceElement, ValidElementKeepsItsFieldsThroughCopies)
{
    // The Impl arguments are the start time in seconds, the chord and the probability.
    Element element(new Element::Impl(1.5f, Chord(kPitchClassB, kChordTypeMinor), 0.75f));
    Element copy;
    copy = element;
    // Emptying the original afterwards must leave the copy valid with all three fields intact.
    element = Element();
    EXPECT_FALSE(element.IsValid());
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetStartTimeInS(), 1.5f);
    EXPECT_EQ(copy.GetChord().GetName(), "B:min");
    EXPECT_EQ(copy.GetProbability(), 0.75f);
}

TEST(LumoResult, OutOfRangeIndicesGiveInvalidEntriesAndEmptyAlternatives)
{
    LumoResultIf* result = nullptr;
    // This factory reports success as true, while LumoDictionaryIf::CreateInstance below reports
    // success as 0.
    ASSERT_TRUE(LumoResultIf::CreateInstance(result));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNumEntries(), 0);
    EXPECT_FALSE(result->GetEntry(0).IsValid());
    EXPECT_TRUE(result->GetAlternativeChords(0).empty());

    // Entries can only be added through the concrete LumoResult, which the interface pointer is
    // cast to.
    auto* filled = dynamic_cast<LumoResult*>(result);
    ASSERT_NE(filled, nullptr);
    filled->AddEntry(Element(new Element::Impl(0.0f, Chord(kPitchClassC, kChordTypeMajor), 0.5f)));
    std::vector<Element> alternatives { Element(new Element::Impl(0.0f, Chord(kPitchClassA, kChordTypeMinor), 0.25f)) };
    // Alternatives are stored per entry index, so this list belongs to entry 0.
    filled->AddAlternativeChords(alternatives);
    EXPECT_EQ(result->GetNumEntries(), 1);
    EXPECT_EQ(result->GetEntry(0).GetChord().GetName(), "C:maj");
    // Indices before the start or past the last entry give an invalid element instead of failing.
    EXPECT_FALSE(result->GetEntry(-1).IsValid());
    EXPECT_FALSE(result->GetEntry(1).IsValid());
    ASSERT_EQ(result->GetAlternativeChords(0).size(), 1u);
    EXPECT_EQ(result->GetAlternativeChords(0)[0].GetChord().GetName(), "A:min");
    EXPECT_TRUE(result->GetAlternativeChords(-1).empty());

    LumoResultIf::DestroyInstance(result);
    // DestroyInstance also clears the caller's pointer.
    EXPECT_EQ(result, nullptr);
}

struct AddChordCase
{
    PitchClass root;
    ChordType type;
    float likelihood;
    // The code AddChord must return: 0 accepted, 2 likelihood outside [0, 1], 3 root and type
    // disagreeing about being the no-chord.
    int expectedCode;
};

class LumoDictionaryAddChord : public ::testing::TestWithParam<AddChordCase>
{
};

TEST_P(LumoDictionaryAddChord, ChecksLikelihoodAndNoChordConsistency)
{
    const auto c = GetParam();
    LumoDictionary dictionary;
    EXPECT_EQ(dictionary.AddChord(Chord(c.root, c.type), c.likelihood), c.expectedCode);
    // A rejected chord leaves the dictionary empty; only a return of 0 adds one.
    EXPECT_EQ(dictionary.GetNumChords(), c.expectedCode == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LumoDictionaryAddChord,
                         ::testing::Values(AddChordCase { kPitchClassC, kChordTypeMajor, 0.8f, 0 },
                                           AddChordCase { kPitchClassC, kChordTypeMajor, 0.0f, 0 },
                                           AddChordCase { kPitchClassC, kChordTypeMajor, 1.0f, 0 },
                                           AddChordCase { kPitchClassNone, kChordTypeNone, 0.5f, 0 },
                                           AddChordCase { kPitchClassC, kChordTypeMajor, 1.5f, 2 },
                                           AddChordCase { kPitchClassC, kChordTypeMajor, -0.1f, 2 },
                                           AddChordCase { kPitchClassC, kChordTypeMajor, std::nanf(""), 2 },
                                           AddChordCase { kPitchClassNone, kChordTypeMajor, 0.5f, 3 },
                                           AddChordCase { kPitchClassC, kChordTypeNone, 0.5f, 3 }));

TEST(LumoDictionary, AddingAnEqualChordReplacesItsLikelihoodInPlace)
{
    LumoDictionary dictionary;
    EXPECT_EQ(dictionary.AddChord(Chord(kPitchClassC, kChordTypeMajor), 0.8f), 0);
    EXPECT_EQ(dictionary.AddChord(Chord(kPitchClassA, kChordTypeMinor), 0.6f), 0);
    // Adding C major again only overwrites its likelihood: the count stays 2 and C major keeps
    // index 0.
    EXPECT_EQ(dictionary.AddChord(Chord(kPitchClassC, kChordTypeMajor), 0.3f), 0);
    ASSERT_EQ(dictionary.GetNumChords(), 2);
    EXPECT_EQ(dictionary.GetChord(0).GetName(), "C:maj");
    EXPECT_EQ(dictionary.GetLikelihood(0), 0.3f);
    EXPECT_EQ(dictionary.find(Chord(kPitchClassA, kChordTypeMinor)), 1);
    EXPECT_TRUE(dictionary.contains(Chord(kPitchClassA, kChordTypeMinor)));
    EXPECT_FALSE(dictionary.contains(Chord(kPitchClassA, kChordTypeMajor)));
}

TEST(LumoDictionary, DeletingMovesLaterChordsForwardAndUnknownChordsGive4)
{
    LumoDictionary dictionary;
    dictionary.AddChord(Chord(kPitchClassC, kChordTypeMajor), 0.8f);
    dictionary.AddChord(Chord(kPitchClassD, kChordTypeMinor), 0.7f);
    dictionary.AddChord(Chord(kPitchClassE, kChordTypeMinor), 0.6f);
    // Deleting a chord that is not present returns 4 and changes nothing.
    EXPECT_EQ(dictionary.DeleteChord(Chord(kPitchClassF, kChordTypeMajor)), 4);
    EXPECT_EQ(dictionary.GetNumChords(), 3);
    EXPECT_EQ(dictionary.DeleteChord(Chord(kPitchClassD, kChordTypeMinor)), 0);
    ASSERT_EQ(dictionary.GetNumChords(), 2);
    // After D minor is removed, E minor moves from index 2 to 1 and keeps its likelihood of 0.6.
    EXPECT_EQ(dictionary.GetChord(1).GetName(), "E:min");
    EXPECT_EQ(dictionary.GetLikelihood(1), 0.6f);
}

TEST(LumoDictionary, OutsideTheListGivesTheNoChordAndLikelihood0)
{
    LumoDictionary dictionary;
    dictionary.AddChord(Chord(kPitchClassC, kChordTypeMajor), 0.8f);
    EXPECT_EQ(dictionary.GetChord(1), Chord());
    // Indices before the start or past the end give the default chord and likelihood 0 instead of
    // failing.
    EXPECT_EQ(dictionary.GetChord(-1), Chord());
    EXPECT_EQ(dictionary.GetLikelihood(1), 0.0f);
    EXPECT_EQ(dictionary.GetLikelihood(-1), 0.0f);
}

TEST(LumoDictionary, CopyKeepsOrderAndLikelihoods)
{
    LumoDictionaryIf* original = nullptr;
    // The dictionary factory reports success as 0.
    ASSERT_EQ(LumoDictionaryIf::CreateInstance(original), 0);
    original->AddChord(Chord(kPitchClassG, kChordTypeSeventh), 0.9f);
    original->AddChord(Chord(), 0.5f);
    // The copy is taken through the interface reference and is read only after the original is
    // destroyed, so it must not depend on it.
    const LumoDictionary copy(*original);
    LumoDictionaryIf::DestroyInstance(original);
    ASSERT_EQ(copy.GetNumChords(), 2);
    EXPECT_EQ(copy.GetChord(0).GetName(), "G:7");
    EXPECT_EQ(copy.GetLikelihood(0), 0.9f);
    // The no-chord can be stored like any other chord and is found at the index where it was
    // added.
    EXPECT_EQ(copy.find(Chord()), 1);
}
