/*
 * Implements the public Chord and Key value types as handles over music-theory objects. Public
 * enums convert through index tables (pitch classes -1..11, chord types 0..11), and anything
 * outside them throws std::invalid_argument. Chord holds a shared const Impl, so copies share one
 * object; Key owns its Impl and copies it deeply. Chord::Impl stores the bass as semitones above
 * the root, with 0 meaning root position, and sets it only for real chords. Its parsing helpers
 * read labels of the form root:shorthand, optionally followed by /degree.
 */
#include "chord_engine/LumoGlobalsImpl.h"

#include "music_theory/AllChordTypes.h"

#include <stdexcept>

namespace mt = mireo::MusicTheory;

namespace LumoGlobals
{
namespace
{
// Public pitch classes -1 .. 11, in table order.
const mt::PitchClass* const kPitchClasses[] = {
    &mt::PitchClass::none,   &mt::PitchClass::C,      &mt::PitchClass::CSharp, &mt::PitchClass::D,
    &mt::PitchClass::DSharp, &mt::PitchClass::E,      &mt::PitchClass::F,      &mt::PitchClass::FSharp,
    &mt::PitchClass::G,      &mt::PitchClass::GSharp, &mt::PitchClass::A,      &mt::PitchClass::ASharp,
    &mt::PitchClass::B
};

// Public chord types 0 .. 11, in table order.
const mt::ChordType* const kChordTypes[] = { &mt::ChordType::none,
                                             &mt::ChordType::major,
                                             &mt::ChordType::minor,
                                             &mt::ChordType::diminished,
                                             &mt::ChordType::augmented,
                                             &mt::ChordType::majorSeventh,
                                             &mt::ChordType::minorSeventh,
                                             &mt::ChordType::seventh,
                                             &mt::ChordType::diminishedSeventh,
                                             &mt::ChordType::halfDiminishedSeventh,
                                             &mt::ChordType::majorSixth,
                                             &mt::ChordType::minorSixth };

// Only sharp spellings are listed, indexed by chroma; names such as "Db" therefore fail to parse.
const char* const kSharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Fallback bass names by semitone, used when the chord type has no matching interval; for example,
// 6 in a major triad gives "b5".
const char* const kPlainDegrees[] = { "1", "b2", "2", "b3", "3", "4", "b5", "5", "b6", "6", "b7", "7" };

// Semitones of the major scale's degrees 1..7 above the root.
const int kNaturalSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };

int wrap12(int semitones)
{
    // Maps any int into 0..11, so -9 becomes 3.
    return ((semitones % 12) + 12) % 12;
}
} // namespace

// ---- Chord::Impl --------------------------------------------------------------------

Chord::Impl::Impl(PitchClass root, ChordType type)
    : m_Chord(getMusicTheoryPitchClass(root), getMusicTheoryChordType(type))
{
}

Chord::Impl::Impl(PitchClass root, ChordType type, PitchClass bass) : Impl(root, type)
{
    const mt::PitchClass bassPitch = getMusicTheoryPitchClass(bass);
    // The bass is stored only when it is a real pitch, the root is real and the type has
    // intervals; otherwise it is left unset here. Example: root 11 (B) with bass 2 (D) gives 2 -
    // 11 = -9, which wraps to 3.
    if (bassPitch != mt::PitchClass::none && root != kPitchClassNone && m_Chord.getChordType().getNumIntervals() > 0)
        m_iBassSemitones = wrap12(static_cast<int>(bass) - static_cast<int>(root));
}

Chord::Impl::Impl(const mt::Chord& chord, int bassSemitones) : m_Chord(chord)
{
    // The no-chord has no bass, so that every no-chord stays equal to every other.
    if (chord.getRoot() != mt::PitchClass::none && chord.getChordType().getNumIntervals() > 0)
        m_iBassSemitones = wrap12(bassSemitones);
}

PitchClass Chord::Impl::GetRootPitch() const
{
    return getLumoGlobalsPitchClass(m_Chord.getRoot());
}
ChordType Chord::Impl::GetChordType() const
{
    return getLumoGlobalsChordType(m_Chord.getChordType());
}

PitchClass Chord::Impl::GetBassPitch() const
{
    const PitchClass root = GetRootPitch();
    // The no-chord reports no bass.
    if (root == kPitchClassNone || m_Chord.getChordType().getNumIntervals() == 0)
        return kPitchClassNone;
    // Adds the stored offset back to the root; root 11 with offset 3 gives 2.
    return static_cast<PitchClass>(wrap12(static_cast<int>(root) + m_iBassSemitones));
}

std::string Chord::Impl::GetName() const
{
    if (m_iBassSemitones == 0)
        return m_Chord.getName();
    // degreeName turns the offset into a degree, for example 4 in a major triad gives "/3".
    return m_Chord.getName() + "/" + degreeName(m_Chord.getChordType(), m_iBassSemitones);
}

int Chord::Impl::parseDegree(const std::string& degree)
{
    size_t digits = 0;
    int accidentals = 0;
    // Leading # and b signs add +1 and -1 each. This accepts any number of them, so "bb7" counts
    // -2.
    while (digits < degree.size() && (degree[digits] == '#' || degree[digits] == 'b'))
        accidentals += degree[digits++] == '#' ? 1 : -1;
    const std::string number = degree.substr(digits);
    // The number must be one or two digits with no leading zero; an empty rest, as in "b", is
    // rejected.
    if (number.empty() || number.size() > 2 || number[0] == '0'
        || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("bass");
    const int value = std::stoi(number);
    if (value < 1 || value > 13)
        throw std::invalid_argument("bass");
    // Degrees above 7 fold onto the octave: "9" uses index 1 (2 semitones), and "#11" uses index
    // 3, 5 + 1 = 6.
    return wrap12(kNaturalSemitones[(value - 1) % 7] + accidentals);
}

std::string Chord::Impl::degreeName(const mt::ChordType& type, int semitones)
{
    semitones = wrap12(semitones);
    for (const mt::Interval& interval : type.getIntervals())
    {
        // Looks for an interval of the type with the same semitone count and a defined number.
        if (wrap12(interval.getNumSemitones()) != semitones || interval.getNumber() == mt::Interval::Number::none)
            continue;
        const int number = interval.getNumber().mappedToBaseOctave().getNumStaffPositions();
        if (number < 1 || number > 7)
            continue;
        // The accidental is measured against the major scale. Minor third: 3 - 4 = -1 gives "b3".
        // Diminished seventh: 9 - 11 = -2 gives "bb7".
        int accidentals = semitones - kNaturalSemitones[number - 1];
        // Differences past ±6 are folded to the nearer side, so 11 becomes -1.
        if (accidentals > 6)
            accidentals -= 12;
        else if (accidentals < -6)
            accidentals += 12;
        // Spellings needing more than two signs are skipped in favour of later intervals or the
        // plain table.
        if (accidentals < -2 || accidentals > 2)
            continue;
        return std::string(static_cast<size_t>(accidentals < 0 ? -accidentals : accidentals),
                           accidentals < 0 ? 'b' : '#')
               + std::to_string(number);
    }
    return kPlainDegrees[semitones];
}

mt::PitchClass Chord::Impl::getMusicTheoryPitchClass(PitchClass pitchClass)
{
    const int value = static_cast<int>(pitchClass);
    if (value < -1 || value > 11)
        throw std::invalid_argument("pitchClass");
    // The +1 offset puts -1 (none) at slot 0.
    return *kPitchClasses[value + 1];
}

mt::ChordType Chord::Impl::getMusicTheoryChordType(ChordType chordType)
{
    const int value = static_cast<int>(chordType);
    if (value < 0 || value > 11)
        throw std::invalid_argument("chordType");
    return *kChordTypes[value];
}

PitchClass Chord::Impl::getLumoGlobalsPitchClass(const mt::PitchClass& pitchClass)
{
    // Reverses the table by linear search; a value equal to no entry throws.
    for (int value = -1; value <= 11; ++value)
        if (pitchClass == *kPitchClasses[value + 1])
            return static_cast<PitchClass>(value);
    throw std::invalid_argument("pitchClass");
}

ChordType Chord::Impl::getLumoGlobalsChordType(const mt::ChordType& chordType)
{
    for (int value = 0; value <= 11; ++value)
        if (chordType == *kChordTypes[value])
            return static_cast<ChordType>(value);
    throw std::invalid_argument("chordType");
}

mt::PitchClass Chord::Impl::getMusicTheoryPitchClass(const std::string& name)
{
    // An empty root, as in ":maj", reads as none.
    if (name.empty())
        return mt::PitchClass::none;
    for (int value = 0; value < 12; ++value)
        if (name == kSharpNames[value])
            return *kPitchClasses[value + 1];
    throw std::invalid_argument("name");
}

mt::ChordType Chord::Impl::getMusicTheoryChordType(std::string shorthand)
{
    if (shorthand == "N")
        return mt::ChordType::none;
    // Returns the first type in the library list whose shorthand matches exactly.
    for (const mt::ChordType* type : mt::AllChordTypes::list(mt::AllChordTypes::isAny))
        if (type->getShorthand() == shorthand)
            return *type;
    throw std::invalid_argument("shorthand");
}

mt::Chord Chord::Impl::parseNameString(const std::string& name)
{
    if (name == "N")
        return mt::Chord(mt::PitchClass::none, mt::ChordType::none);
    const auto colon = name.find(':');
    // Every label except "N" needs a colon; the root is read before it and the shorthand after it.
    if (colon == std::string::npos)
        throw std::invalid_argument("name");
    return mt::Chord(getMusicTheoryPitchClass(name.substr(0, colon)), getMusicTheoryChordType(name.substr(colon + 1)));
}

mt::Chord Chord::Impl::parseNameString(const std::string& name, int& bassSemitones)
{
    // Set first so that a caller catching a throw still sees 0.
    bassSemitones = 0;
    const auto slash = name.find('/');
    if (slash == std::string::npos)
        return parseNameString(name);
    const mt::Chord chord = parseNameString(name.substr(0, slash));
    // The degree is parsed, and may throw, before the no-chord check.
    const int semitones = parseDegree(name.substr(slash + 1));
    // "N/3" names nothing: the no-chord has no bass.
    if (chord.getChordType().getNumIntervals() == 0)
        throw std::invalid_argument("bass");
    bassSemitones = semitones;
    return chord;
}

// ---- Chord --------------------------------------------------------------------------

Chord::Chord() : m_pImpl(std::make_shared<const Impl>(kPitchClassNone, kChordTypeNone)) {}
Chord::Chord(PitchClass root, ChordType type) : m_pImpl(std::make_shared<const Impl>(root, type)) {}
Chord::Chord(PitchClass root, ChordType type, PitchClass bass) : m_pImpl(std::make_shared<const Impl>(root, type, bass))
{
}
Chord::Chord(const Chord& other) = default;
// Takes ownership of impl; null gives the no-chord.
Chord::Chord(Impl* impl)
    : m_pImpl(impl != nullptr ? std::shared_ptr<const Impl>(impl)
                              : std::make_shared<const Impl>(kPitchClassNone, kChordTypeNone))
{
}

// Assignment shares the other chord's Impl rather than copying it.
Chord& Chord::operator=(const Chord& other) = default;

Chord::~Chord() = default;

bool Chord::operator==(const Chord& other) const
{
    // Compares the Impls' contents, not the pointers, so separately built equal chords compare
    // equal.
    return *m_pImpl == *other.m_pImpl;
}
bool Chord::operator!=(const Chord& other) const
{
    return ! (*this == other);
}
PitchClass Chord::GetRootPitch() const
{
    return m_pImpl->GetRootPitch();
}
ChordType Chord::GetChordType() const
{
    return m_pImpl->GetChordType();
}
PitchClass Chord::GetBassPitch() const
{
    return m_pImpl->GetBassPitch();
}
bool Chord::IsInverted() const
{
    // Any non-zero bass offset counts as inverted.
    return m_pImpl->GetBassSemitones() != 0;
}
std::string Chord::GetName() const
{
    return m_pImpl->GetName();
}

// Returns the chroma index of each pitch class, in the music-theory chord's own order.
std::vector<int> Chord::GetPitches() const
{
    const mt::Chord& chord = m_pImpl->GetMusicTheoryChord();
    std::vector<int> pitches;
    for (int i = 0; i < chord.getNumPitchClasses(); ++i)
        pitches.push_back(chord.getPitchClass(i).getChromaIndex());
    return pitches;
}

// ---- Key::Impl ----------------------------------------------------------------------

Key::Impl::Impl(PitchClass root, KeyType type) : m_Key(getMusicTheoryPitchClass(root), getMusicTheoryKeyType(type)) {}
Key::Impl::Impl(const mt::Key& key) : m_Key(key) {}

PitchClass Key::Impl::GetRootPitch() const
{
    return getLumoGlobalsPitchClass(m_Key.getRoot());
}
KeyType Key::Impl::GetKeyType() const
{
    return getLumoGlobalsKeyType(m_Key.getKeyType());
}
std::string Key::Impl::GetName() const
{
    return m_Key.getName();
}

mt::PitchClass Key::Impl::getMusicTheoryPitchClass(PitchClass pitchClass)
{
    return Chord::Impl::getMusicTheoryPitchClass(pitchClass);
}

mt::KeyType Key::Impl::getMusicTheoryKeyType(KeyType keyType)
{
    // Only the two public key types convert; any other value throws.
    switch (static_cast<int>(keyType))
    {
        case kKeyTypeMajor: return mt::KeyType::major;
        case kKeyTypeMinor: return mt::KeyType::minor;
        default: throw std::invalid_argument("keyType");
    }
}

PitchClass Key::Impl::getLumoGlobalsPitchClass(const mt::PitchClass& pitchClass)
{
    return Chord::Impl::getLumoGlobalsPitchClass(pitchClass);
}

KeyType Key::Impl::getLumoGlobalsKeyType(const mt::KeyType& keyType)
{
    if (keyType == mt::KeyType::major)
        return kKeyTypeMajor;
    if (keyType == mt::KeyType::minor)
        return kKeyTypeMinor;
    throw std::invalid_argument("keyType");
}

// ---- Key ----------------------------------------------------------------------------

Key::Key() : m_pImpl(new Impl(kPitchClassNone, kKeyTypeMajor)) {}
Key::Key(PitchClass root, KeyType type) : m_pImpl(new Impl(root, type)) {}
// Each Key owns its own Impl, so copying duplicates it.
Key::Key(const Key& other) : m_pImpl(new Impl(*other.m_pImpl)) {}
// Takes ownership of impl; null gives a key with no root, in major.
Key::Key(Impl* impl) : m_pImpl(impl != nullptr ? impl : new Impl(kPitchClassNone, kKeyTypeMajor)) {}

Key& Key::operator=(const Key& other)
{
    if (this != &other)
    {
        // The copy is made before the delete, so if new throws the old Impl stays in place.
        Impl* copy = new Impl(*other.m_pImpl);
        delete m_pImpl;
        m_pImpl = copy;
    }
    return *this;
}

Key::~Key()
{
    // Key frees its own Impl, unlike Chord, whose shared_ptr does this.
    delete m_pImpl;
}

bool Key::operator==(const Key& other) const
{
    // Compares Impl contents, as Chord does.
    return *m_pImpl == *other.m_pImpl;
}
bool Key::operator!=(const Key& other) const
{
    return ! (*this == other);
}
PitchClass Key::GetRootPitch() const
{
    return m_pImpl->GetRootPitch();
}
KeyType Key::GetKeyType() const
{
    return m_pImpl->GetKeyType();
}
std::string Key::GetName() const
{
    return m_pImpl->GetName();
}
} // namespace LumoGlobals
