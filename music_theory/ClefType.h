#pragma once

#include "music_theory/Pitch.h"

namespace mireo::MusicTheory
{

/** A clef sign, given by the pitch its reference line carries: G4, C4 or F3. */
class ClefType
{
public:
    explicit ClefType(const Pitch& reference);

    Pitch getReference() const;

    bool operator==(const ClefType& other) const;
    bool operator!=(const ClefType& other) const;

    static const ClefType G, C, F;

private:
    Pitch reference;
};

} // namespace mireo::MusicTheory
