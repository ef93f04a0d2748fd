/*
 * Builds the list of chords the decoder scores against, either from a chord-type selector and a
 * template generator or from a LumoDictionary. Every build first clears the list and sets the
 * no-chord index to -1, then appends chords in a fixed order. Catalogue builds put the root
 * positions first and the no-chord last, and record the no-chord's index. initWithInversions puts
 * the inversions between the two. A generator is passed to each Chord's constructor as it is
 * created.
 */
#include "chord_engine/ChordDictionary.h"

#include "chord_engine/BinaryChordTemplateGenerator.h"
#include "chord_engine/LumoGlobalsImpl.h"
#include "chord_engine/WeightedChordTemplateGenerator.h"
#include "music_theory/AllChordTypes.h"

namespace mt = mireo::MusicTheory;

namespace Lumo
{
void ChordDictionary::init(DictionaryType dictionaryType, ChromaType chromaType)
{
    const auto generator = getTemplateGenerator(chromaType);
    // An unknown chroma type gives no generator, so the dictionary is emptied rather than left
    // holding chords from an earlier build.
    if (generator == nullptr)
    {
        m_Chords.clear();
        m_iIndexOfEmptyChord = -1;
        return;
    }
    init(getSelectFunctionPtr(dictionaryType), *generator);
}

namespace
{
// The roots are in chroma order, C = 0, so within each type chord k of the block has chroma index
// k.
const mt::PitchClass* const kRoots[] = { &mt::PitchClass::C,      &mt::PitchClass::CSharp, &mt::PitchClass::D,
                                         &mt::PitchClass::DSharp, &mt::PitchClass::E,      &mt::PitchClass::F,
                                         &mt::PitchClass::FSharp, &mt::PitchClass::G,      &mt::PitchClass::GSharp,
                                         &mt::PitchClass::A,      &mt::PitchClass::ASharp, &mt::PitchClass::B };

// This is a modulo that stays non-negative: -5 gives 7, 14 gives 2, 12 gives 0.
int wrap12(int semitones)
{
    return ((semitones % 12) + 12) % 12;
}

// True when the type's tones, heard from the tone `semitones` above the root, are the
// type itself: that inversion is the same type on another root.
bool isSymmetricAt(const mt::ChordType& type, int semitones)
{
    // Marks the type's tones as a 12-slot set. The second loop then checks that shifting every
    // tone down by semitones lands on the set again. For an augmented triad {0,4,8} at 4, the
    // shifted tones are 8, 0 and 4, so it returns true. For a major triad {0,4,7} at 4, 0 gives 8,
    // which is not in the set, so it returns false.
    std::vector<bool> tones(12, false);
    for (const mt::Interval& interval : type.getIntervals())
        tones[static_cast<size_t>(wrap12(interval.getNumSemitones()))] = true;
    for (const mt::Interval& interval : type.getIntervals())
        if (! tones[static_cast<size_t>(wrap12(interval.getNumSemitones() - semitones))])
            return false;
    return true;
}
} // namespace

void ChordDictionary::addRootPositions(SelectFunction select, const ChordTemplateGenerator& generator)
{
    // A null selector, as from an unknown DictionaryType, adds no chords, and the dictionary then
    // holds only the no-chord.
    if (select != nullptr)
        for (const mt::ChordType* type : mt::AllChordTypes::list(select))
            for (const mt::PitchClass* root : kRoots)
                m_Chords.push_back(std::make_unique<Chord>(*root, *type, generator, 1.0f));
}

void ChordDictionary::addNoChord(const ChordTemplateGenerator& generator)
{
    m_Chords.push_back(std::make_unique<Chord>(mt::PitchClass::none, mt::ChordType::none, generator, 1.0f));
    // The index is taken after the push, so it is the last position, for example 24 after two
    // types on twelve roots.
    m_iIndexOfEmptyChord = getNumChords() - 1;
}

void ChordDictionary::init(SelectFunction select, const ChordTemplateGenerator& generator)
{
    m_Chords.clear();
    m_iIndexOfEmptyChord = -1;
    addRootPositions(select, generator);
    addNoChord(generator);
}

void ChordDictionary::initWithInversions(SelectFunction select, SelectFunction invertible,
                                         const ChordTemplateGenerator& generator, float inversionLikelihood)
{
    m_Chords.clear();
    m_iIndexOfEmptyChord = -1;
    addRootPositions(select, generator);
    if (invertible != nullptr)
        for (const mt::ChordType* type : mt::AllChordTypes::list(invertible))
            for (int tone = 1; tone < type->getNumIntervals(); ++tone)
            {
                // tone starts at 1 so that interval 0, the root, is never used as a bass. A tone
                // that wraps to 0 semitones, such as an octave, would be the root position again
                // and is skipped too.
                const int semitones = wrap12(type->getInterval(tone).getNumSemitones());
                if (semitones == 0 || isSymmetricAt(*type, semitones))
                    continue;
                for (const mt::PitchClass* root : kRoots)
                    m_Chords.push_back(
                        std::make_unique<Chord>(*root, *type, generator, inversionLikelihood, semitones));
            }
    addNoChord(generator);
}

void ChordDictionary::init(const LumoDictionary& dictionary, ChromaType chromaType)
{
    m_Chords.clear();
    m_iIndexOfEmptyChord = -1;
    const auto generator = getTemplateGenerator(chromaType);
    if (generator == nullptr)
        return;

    // Chords keep the user dictionary's order and its likelihoods. Unlike the catalogue builds, no
    // no-chord is appended here.
    for (int i = 0; i < dictionary.GetNumChords(); ++i)
    {
        const LumoGlobals::Chord chord = dictionary.GetChord(i);
        m_Chords.push_back(
            std::make_unique<Chord>(LumoGlobals::Chord::Impl::getMusicTheoryPitchClass(chord.GetRootPitch()),
                                    LumoGlobals::Chord::Impl::getMusicTheoryChordType(chord.GetChordType()), *generator,
                                    dictionary.GetLikelihood(i), chord.GetImpl().GetBassSemitones()));
    }
    m_iIndexOfEmptyChord = dictionary.find(LumoGlobals::Chord());
}

bool ChordDictionary::contains(const mt::Chord& chord) const
{
    // A linear scan that compares the music-theory part of each chord and stops at the first
    // match.
    for (const auto& candidate : m_Chords)
        if (static_cast<const mt::Chord&>(*candidate) == chord)
            return true;
    return false;
}

ChordDictionary::SelectFunction ChordDictionary::getSelectFunctionPtr(DictionaryType dictionaryType)
{
    // Any value not listed returns null, which addRootPositions treats as selecting no types.
    switch (dictionaryType)
    {
        case kMajorMinor: return &mt::AllChordTypes::isMajorMinor;
        case kTriads: return &mt::AllChordTypes::isTriad;
        case kTriadsOrSevenths: return &mt::AllChordTypes::isTriadOrSeventh;
        case kTriadsSixthsOrSevenths: return &mt::AllChordTypes::isTriadSixthOrSeventh;
        case kTriadsSeventhsOrNinths: return &mt::AllChordTypes::isTriadsSeventhOrNinth;
        case kAnyType: return &mt::AllChordTypes::isAny;
        default: return nullptr;
    }
}

std::unique_ptr<ChordTemplateGenerator> ChordDictionary::getTemplateGenerator(ChromaType chromaType)
{
    // The generator is returned as a new unique_ptr. Unknown values give null, which every init
    // checks before use.
    switch (chromaType)
    {
        case kBinary: return std::make_unique<BinaryChordTemplateGenerator>();
        case kWeighted: return std::make_unique<WeightedChordTemplateGenerator>();
        default: return nullptr;
    }
}
} // namespace Lumo
