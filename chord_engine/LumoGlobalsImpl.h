#pragma once

#include "chord_engine/LumoGlobals.h"
#include "music_theory/Chord.h"
#include "music_theory/ChordType.h"
#include "music_theory/Key.h"
#include "music_theory/KeyType.h"
#include "music_theory/PitchClass.h"

#include <string>

namespace LumoGlobals
{
// The music-theory chord behind a public chord, and the conversions between the public
// enumerations and the library's values. Conversions throw std::invalid_argument whose
// text names the argument ("pitchClass", "chordType", "name", "shorthand").
class Chord::Impl
{
public:
    Impl(PitchClass root, ChordType type);
    // bass kPitchClassNone means the root.
    Impl(PitchClass root, ChordType type, PitchClass bass);
    // bassSemitones above the root, taken modulo 12; 0 is root position.
    explicit Impl(const mireo::MusicTheory::Chord& chord, int bassSemitones = 0);
    Impl(const Impl& other) = default;

    mireo::MusicTheory::PitchClass GetMusicTheoryRootPitch() const { return m_Chord.getRoot(); }
    mireo::MusicTheory::ChordType GetMusicTheoryChordType() const { return m_Chord.getChordType(); }
    const mireo::MusicTheory::Chord& GetMusicTheoryChord() const { return m_Chord; }

    PitchClass GetRootPitch() const;
    ChordType GetChordType() const;
    PitchClass GetBassPitch() const;
    // Semitones from the root up to the bass, 0..11; always 0 for the no-chord.
    int GetBassSemitones() const { return m_iBassSemitones; }
    std::string GetName() const;

    bool operator==(const Impl& other) const
    {
        return m_Chord == other.m_Chord && m_iBassSemitones == other.m_iBassSemitones;
    }
    bool operator!=(const Impl& other) const { return ! (*this == other); }
    bool operator==(const mireo::MusicTheory::Chord& other) const { return m_Chord == other && m_iBassSemitones == 0; }
    bool operator!=(const mireo::MusicTheory::Chord& other) const { return ! (*this == other); }

    static mireo::MusicTheory::PitchClass getMusicTheoryPitchClass(PitchClass pitchClass);
    static mireo::MusicTheory::ChordType getMusicTheoryChordType(ChordType chordType);
    // Spelled comparison: a flat spelling has no public value.
    static PitchClass getLumoGlobalsPitchClass(const mireo::MusicTheory::PitchClass& pitchClass);
    static ChordType getLumoGlobalsChordType(const mireo::MusicTheory::ChordType& chordType);
    // "" is none; otherwise "C", "C#", "D" ... "B".
    static mireo::MusicTheory::PitchClass getMusicTheoryPitchClass(const std::string& name);
    // "N" is none; otherwise the first catalogue type with exactly this shorthand.
    static mireo::MusicTheory::ChordType getMusicTheoryChordType(std::string shorthand);
    // "N", or root and shorthand separated by the first ':' ("A#:min7").
    static mireo::MusicTheory::Chord parseNameString(const std::string& name);
    // As above, and a bass degree after a '/' ("C:maj/3", "G:7/b7"); bassSemitones gets
    // its distance above the root (0 without a bass). A bad degree throws with "bass".
    static mireo::MusicTheory::Chord parseNameString(const std::string& name, int& bassSemitones);
    // A degree: any number of '#' or 'b' and a number 1..13 ("b3", "5", "bb7", "#11");
    // the semitones above the root, 0..11. Anything else throws with "bass".
    static int parseDegree(const std::string& degree);
    // The degree semitones (0..11) above the root, spelled after the chord tone at that
    // distance when the type has one (nine semitones in a diminished seventh are "bb7"),
    // otherwise as 1, b2, 2, b3, 3, 4, b5, 5, b6, 6, b7, 7.
    static std::string degreeName(const mireo::MusicTheory::ChordType& type, int semitones);

private:
    mireo::MusicTheory::Chord m_Chord;
    int m_iBassSemitones = 0;
};

// The music-theory key behind a public key.
class Key::Impl
{
public:
    Impl(PitchClass root, KeyType type);
    explicit Impl(const mireo::MusicTheory::Key& key);
    Impl(const Impl& other) = default;

    mireo::MusicTheory::PitchClass GetMusicTheoryRootPitch() const { return m_Key.getRoot(); }
    mireo::MusicTheory::KeyType GetMusicTheoryKeyType() const { return m_Key.getKeyType(); }
    const mireo::MusicTheory::Key& GetMusicTheoryKey() const { return m_Key; }

    PitchClass GetRootPitch() const;
    KeyType GetKeyType() const;
    std::string GetName() const;

    bool operator==(const Impl& other) const { return m_Key == other.m_Key; }
    bool operator!=(const Impl& other) const { return ! (*this == other); }

    static mireo::MusicTheory::PitchClass getMusicTheoryPitchClass(PitchClass pitchClass);
    // 0 is the library's major key type, 1 its minor; others throw ("keyType").
    static mireo::MusicTheory::KeyType getMusicTheoryKeyType(KeyType keyType);
    static PitchClass getLumoGlobalsPitchClass(const mireo::MusicTheory::PitchClass& pitchClass);
    static KeyType getLumoGlobalsKeyType(const mireo::MusicTheory::KeyType& keyType);

private:
    mireo::MusicTheory::Key m_Key;
};
} // namespace LumoGlobals
