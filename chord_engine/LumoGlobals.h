#pragma once

#include <memory>
#include <string>
#include <vector>

// The chord engine's public value types. Chords and keys are copyable values; each keeps
// its state behind one heap-allocated Impl (deep-copied on copy).
namespace LumoGlobals
{
// Semitones above C; only sharp spellings exist on this side.
enum PitchClass : int
{
    kPitchClassNone = -1,
    kPitchClassC = 0,
    kPitchClassCSharp = 1,
    kPitchClassD = 2,
    kPitchClassDSharp = 3,
    kPitchClassE = 4,
    kPitchClassF = 5,
    kPitchClassFSharp = 6,
    kPitchClassG = 7,
    kPitchClassGSharp = 8,
    kPitchClassA = 9,
    kPitchClassASharp = 10,
    kPitchClassB = 11
};

enum ChordType : int
{
    kChordTypeNone = 0, // no chord
    kChordTypeMajor = 1,
    kChordTypeMinor = 2,
    kChordTypeDiminished = 3,
    kChordTypeAugmented = 4,
    kChordTypeMajorSeventh = 5,
    kChordTypeMinorSeventh = 6,
    kChordTypeSeventh = 7, // dominant seventh
    kChordTypeDiminishedSeventh = 8,
    kChordTypeHalfDiminishedSeventh = 9,
    kChordTypeMajorSixth = 10,
    kChordTypeMinorSixth = 11
};

enum KeyType : int
{
    kKeyTypeMajor = 0,
    kKeyTypeMinor = 1
};

// A root, a chord type and the sounding bass note (the root unless the chord is
// inverted); the default is the no-chord (kPitchClassNone, kChordTypeNone).
// Values outside the enumerations throw std::invalid_argument naming the argument.
class Chord
{
public:
    class Impl;

    Chord();
    Chord(PitchClass root, ChordType type);
    // bass kPitchClassNone or the root gives the chord in root position; the no-chord has
    // no bass. Any other pitch class is accepted, chord tone or not.
    Chord(PitchClass root, ChordType type, PitchClass bass);
    Chord(const Chord& other);
    // Takes ownership of impl; null gives the no-chord.
    explicit Chord(Impl* impl);
    Chord& operator=(const Chord& other);
    ~Chord();

    // Same spelled root and the same set of intervals.
    bool operator==(const Chord& other) const;
    bool operator!=(const Chord& other) const;

    PitchClass GetRootPitch() const;
    ChordType GetChordType() const;
    // The lowest note: the root for a chord in root position, kPitchClassNone for the no-chord.
    PitchClass GetBassPitch() const;
    bool IsInverted() const;
    // Chroma index (0 = C .. 11 = B) of each chord tone, root first; empty for the no-chord.
    std::vector<int> GetPitches() const;
    // Root name, ':' and the type's shorthand ("C:maj", "A#:min7"); "N" for the no-chord.
    // An inverted chord adds '/' and the bass as a degree above the root ("C:maj/3",
    // "A:min/b3", "G:7/b7").
    std::string GetName() const;

    const Impl& GetImpl() const { return *m_pImpl; }

private:
    // A chord never changes once made, so copies share one: a result's many alternatives
    // cost a count each instead of an allocation.
    std::shared_ptr<const Impl> m_pImpl;
};

// A root and a key type; the default (kPitchClassNone, kKeyTypeMajor) means no key.
class Key
{
public:
    class Impl;

    Key();
    Key(PitchClass root, KeyType type);
    Key(const Key& other);
    // Takes ownership of impl; null gives the default key.
    explicit Key(Impl* impl);
    Key& operator=(const Key& other);
    ~Key();

    bool operator==(const Key& other) const;
    bool operator!=(const Key& other) const;

    PitchClass GetRootPitch() const;
    KeyType GetKeyType() const;
    // Root name, ':' and "maj" or "min".
    std::string GetName() const;

    const Impl& GetImpl() const { return *m_pImpl; }

private:
    Impl* m_pImpl;
};
} // namespace LumoGlobals
