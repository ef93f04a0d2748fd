/*
 * Derives a key's pitch classes, numerals and chords by adding the key type's scale numerals,
 * converted to intervals, to the root pitch class. The reverse lookups subtract the root. Relative
 * and parallel keys are chosen by comparing the whole key type against KeyType::major.
 */
#include "music_theory/Key.h"

namespace mireo::MusicTheory
{

Key::Key(PitchClass rootToUse, const KeyType& typeToUse) : root(rootToUse), type(typeToUse) {}

PitchClass Key::getRoot() const
{
    return root;
}
const KeyType& Key::getKeyType() const
{
    return type;
}
int Key::getNumPitches() const
{
    return type.getScale().getNumNumerals();
}

std::string Key::getName() const
{
    return root.getName() + ":" + type.getShorthand();
}

PitchClass Key::getPitchClassAt(const ScaleDegree& degree) const
{
    return root + Interval(type.getScale().getNumeralAt(degree));
}

// The difference's semitone count is dropped, and only its interval number becomes the degree.
ScaleDegree Key::getScaleDegreeFor(const PitchClass& pitchClass) const
{
    return ScaleDegree((pitchClass - root).getNumber());
}

// Reducing to the base octave brings the number into 1..7 and the semitones into 0..11, the ranges
// a Numeral's degree and count must lie in.
Numeral Key::getNumeral(const PitchClass& pitchClass) const
{
    return Numeral((pitchClass - root).mappedToBaseOctave());
}

Chord Key::getTriadAt(const ScaleDegree& degree) const
{
    return getChord(type.getScale().getTriadAt(degree));
}

Chord Key::getTetradAt(const ScaleDegree& degree) const
{
    return getChord(type.getScale().getTetradAt(degree));
}

Chord Key::getChord(const NumeralChord& numeralChord) const
{
    return { root + Interval(numeralChord.getRoot()), numeralChord.getChordType() };
}

Key Key::getRelativeKey() const
{
    if (isMajorKey())
        return { root - Interval::minorThird, KeyType::minor };

    return { root + Interval::minorThird, KeyType::major };
}

Key Key::getParallelKey() const
{
    return { root, isMajorKey() ? KeyType::minor : KeyType::major };
}

bool Key::operator==(const Key& other) const
{
    return root == other.root && type == other.type;
}

bool Key::operator!=(const Key& other) const
{
    return ! (*this == other);
}

// A key type with the major scale but another shorthand counts as not major here.
bool Key::isMajorKey() const
{
    return type == KeyType::major;
}

} // namespace mireo::MusicTheory
