#pragma once

#include "music_theory/Chord.h"
#include "music_theory/KeyType.h"
#include "music_theory/NumeralChord.h"
#include "music_theory/PitchClass.h"

#include <string>

namespace mireo::MusicTheory
{

/** A key: a root pitch class and a key type. Its pitch classes and chords are spelled from
    the root through the scale's numerals, so F major has Bb, not A#. Operations that spell
    notes throw InvalidOperationException when the root is PitchClass::none. */
class Key
{
public:
    Key(PitchClass root, const KeyType& type);
    virtual ~Key() = default;

    PitchClass getRoot() const;
    const KeyType& getKeyType() const;

    /** The number of scale numerals, 7. */
    int getNumPitches() const;

    /** Root name, ":" and key type shorthand: "C:maj", "F#:min". */
    std::string getName() const;

    /** In C:min degree III is Eb; in E:maj degree VII is D#. */
    PitchClass getPitchClassAt(const ScaleDegree& degree) const;

    /** Only the letter counts: in C:maj both E and Eb are degree III. */
    ScaleDegree getScaleDegreeFor(const PitchClass& pitchClass) const;

    /** The numeral of pitchClass above the root: in C:maj F# is IVSharp and Gb is VFlat. */
    Numeral getNumeral(const PitchClass& pitchClass) const;

    /** The triad and the seventh chord on a degree: in C:maj the tetrad on V is G:7. */
    Chord getTriadAt(const ScaleDegree& degree) const;
    Chord getTetradAt(const ScaleDegree& degree) const;

    /** Spells a chord written in numerals in this key. */
    Chord getChord(const NumeralChord& numeralChord) const;

    /** C:maj gives A:min; any key that is not major gives the major key a minor third up. */
    Key getRelativeKey() const;

    /** C:maj gives C:min; any key that is not major gives the major key on the same root. */
    Key getParallelKey() const;

    /** Same root spelling, same key type shorthand and scale. */
    bool operator==(const Key& other) const;
    bool operator!=(const Key& other) const;

private:
    bool isMajorKey() const;

    PitchClass root;
    KeyType type;
};

} // namespace mireo::MusicTheory
