/*
 * Places a clef type on a staff and maps staff lines to natural pitches by counting staff
 * positions from the reference line. Letters come from C major, and octaves come from floor
 * division of the position count. Ledger lines below and above the staff therefore resolve like
 * lines on it.
 */
#include "music_theory/Clef.h"

#include "music_theory/Key.h"

#include <cmath>

namespace mireo::MusicTheory
{

Clef::Clef(const ClefType& typeToUse, int referenceStaffLineToUse) : Clef(typeToUse, referenceStaffLineToUse, 5) {}

Clef::Clef(const ClefType& typeToUse, int referenceStaffLineToUse, int numStaffLinesToUse)
    : type(typeToUse), referenceStaffLine(referenceStaffLineToUse), numStaffLines(numStaffLinesToUse)
{
}

ClefType Clef::getType() const
{
    return type;
}
int Clef::getReferenceStaffLine() const
{
    return referenceStaffLine;
}
int Clef::getNumStaffLines() const
{
    return numStaffLines;
}

Pitch Clef::getPitchForStaffLine(int line) const
{
    // Each line is two staff positions (a third) above the one below it.
    const int positionsAboveReference = 2 * (line - referenceStaffLine);
    // Floor rather than truncation sends negative offsets down an octave: an offset of -4 gives
    // floor(-4/7) = -1, where truncation would give 0.
    const auto octaves = static_cast<int>(std::floor(static_cast<float>(positionsAboveReference)
                                                     / static_cast<float>(ScaleDegree::iNumDegreesPerOctave)));

    // Lines carry the white keys, so the letters come from C major.
    const Key cMajor(PitchClass::C, KeyType::major);
    const auto reference = type.getReference();
    // The reference's letter as a degree of C major, so adding positions steps through white-key
    // letters.
    const auto referenceDegree = cMajor.getScaleDegreeFor(reference.getPitchClass());
    const auto target = cMajor.getPitchClassAt(referenceDegree + positionsAboveReference);

    // Moves the reference by whole octaves, then by the interval from the reference's letter to
    // the target letter.
    return reference + Interval::octave * octaves + (target - reference.getPitchClass());
}

bool Clef::operator==(const Clef& other) const
{
    return type == other.type && referenceStaffLine == other.referenceStaffLine && numStaffLines == other.numStaffLines;
}

bool Clef::operator!=(const Clef& other) const
{
    return ! (*this == other);
}

} // namespace mireo::MusicTheory
