#pragma once

#include "music_theory/ChordType.h"
#include "music_theory/PitchClass.h"

#include <string>

namespace mireo::MusicTheory
{

/** A root pitch class with a chord type. Its name ("C:maj", "F#:min7", "N") is the chord
    label the whole program shows. */
class Chord
{
public:
    /** Not validated. */
    Chord(const PitchClass& root, const ChordType& type);
    virtual ~Chord() = default;

    PitchClass getRoot() const;
    const ChordType& getChordType() const;

    int getNumPitchClasses() const;

    /** The chord tone spelled from the root: E:maj gives E, G#, B. Throws
        OutOfRangeException ("iAtIndex") outside 0..getNumPitchClasses() - 1, and
        InvalidOperationException when the root is none. */
    PitchClass getPitchClass(int index) const;

    /** By spelling: C:maj contains E but not Fb. */
    bool contains(const PitchClass& pitchClass) const;

    /** Same sounding root and the same interval set: Db:maj and C#:maj are equivalent. */
    bool isEnharmonicEquivalentOf(const Chord& other) const;

    /** Root spelling and interval set; shorthands are ignored. */
    bool operator==(const Chord& other) const;
    bool operator!=(const Chord& other) const;

    /** Root name, ":" and the type's shorthand ("Bb:min7"); a type without intervals gives
        its shorthand alone ("N"), whatever the root. */
    std::string getName() const;

private:
    PitchClass root;
    ChordType type;
};

} // namespace mireo::MusicTheory
