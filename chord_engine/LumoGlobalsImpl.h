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
    explicit Impl(const mireo::MusicTheory::Chord& chord);
    Impl(const Impl& other) = default;

    mireo::MusicTheory::PitchClass GetMusicTheoryRootPitch() const { return m_Chord.getRoot(); }
    mireo::MusicTheory::ChordType GetMusicTheoryChordType() const { return m_Chord.getChordType(); }
    const mireo::MusicTheory::Chord& GetMusicTheoryChord() const { return m_Chord; }

    PitchClass GetRootPitch() const;
    ChordType GetChordType() const;
    std::string GetName() const;

    bool operator==(const Impl& other) const { return m_Chord == other.m_Chord; }
    bool operator!=(const Impl& other) const { return !(*this == other); }
    bool operator==(const mireo::MusicTheory::Chord& other) const { return m_Chord == other; }
    bool operator!=(const mireo::MusicTheory::Chord& other) const { return !(*this == other); }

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

private:
    mireo::MusicTheory::Chord m_Chord;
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
    bool operator!=(const Impl& other) const { return !(*this == other); }

    static mireo::MusicTheory::PitchClass getMusicTheoryPitchClass(PitchClass pitchClass);
    // 0 is the library's major key type, 1 its minor; others throw ("keyType").
    static mireo::MusicTheory::KeyType getMusicTheoryKeyType(KeyType keyType);
    static PitchClass getLumoGlobalsPitchClass(const mireo::MusicTheory::PitchClass& pitchClass);
    static KeyType getLumoGlobalsKeyType(const mireo::MusicTheory::KeyType& keyType);

private:
    mireo::MusicTheory::Key m_Key;
};
} // namespace LumoGlobals
