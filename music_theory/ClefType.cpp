/*
 * Identifies a clef sign by the single pitch its reference line carries; equality and inequality
 * compare only that pitch.
 */
#include "music_theory/ClefType.h"

namespace mireo::MusicTheory
{

ClefType::ClefType(const Pitch& referenceToUse) : reference(referenceToUse) {}

Pitch ClefType::getReference() const
{
    return reference;
}

bool ClefType::operator==(const ClefType& other) const
{
    return reference == other.reference;
}
bool ClefType::operator!=(const ClefType& other) const
{
    return reference != other.reference;
}

} // namespace mireo::MusicTheory
