/*
 * Pairs a root pitch class with a chord type and gets each chord tone by adding one of the type's
 * intervals to the root, so the tones are spelled from the root. Equality compares the exact root
 * spelling, while enharmonic equivalence compares sounding roots. Both compare interval sets only.
 */
#include "music_theory/Chord.h"

#include "music_theory/OutOfRangeException.h"

namespace mireo::MusicTheory
{

Chord::Chord(const PitchClass& rootToUse, const ChordType& typeToUse) : root(rootToUse), type(typeToUse) {}

PitchClass Chord::getRoot() const
{
    return root;
}
const ChordType& Chord::getChordType() const
{
    return type;
}

int Chord::getNumPitchClasses() const
{
    return type.getNumIntervals();
}

PitchClass Chord::getPitchClass(int index) const
{
    if (index < 0 || index >= getNumPitchClasses())
        throw OutOfRangeException("iAtIndex", "");

    return root + type.getIntervals()[static_cast<size_t>(index)];
}

bool Chord::contains(const PitchClass& pitchClass) const
{
    // Compares spelled results, so a tone that only sounds the same as a chord tone does not
    // match.
    for (const auto& interval : type.getIntervals())
        if (root + interval == pitchClass)
            return true;

    return false;
}

bool Chord::isEnharmonicEquivalentOf(const Chord& other) const
{
    return root.isEnharmonicEquivalentOf(other.root) && type == other.type;
}

bool Chord::operator==(const Chord& other) const
{
    return root == other.root && type == other.type;
}

bool Chord::operator!=(const Chord& other) const
{
    return ! (*this == other);
}

std::string Chord::getName() const
{
    // Checked before the root is used, so the no-chord type names itself even when the root is
    // none.
    if (type.getIntervals().empty())
        return type.getShorthand();

    return root.getName() + ":" + type.getShorthand();
}

} // namespace mireo::MusicTheory
