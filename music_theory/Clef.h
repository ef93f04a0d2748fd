#pragma once

#include "music_theory/ClefType.h"

namespace mireo::MusicTheory
{

/** A clef sign placed on a staff: which line (0-based from the bottom) carries the sign's
    reference pitch, and how many lines the staff has. */
class Clef
{
public:
    /** A five-line staff. */
    Clef(const ClefType& type, int referenceStaffLine);
    Clef(const ClefType& type, int referenceStaffLine, int numStaffLines);

    ClefType getType() const;
    int getReferenceStaffLine() const;
    int getNumStaffLines() const;

    /** The natural note that sits on a line (lines below 0 and above the staff are ledger
        lines): on the treble staff line 0 is E4, line 4 is F5. */
    Pitch getPitchForStaffLine(int line) const;

    bool operator==(const Clef& other) const;
    bool operator!=(const Clef& other) const;

    static const Clef FrenchViolin, Treble, Soprano, MezzoSoprano, Alto, Tenor, BaritoneC, BaritoneF, Bass, Subbass;

private:
    ClefType type;
    int referenceStaffLine;
    int numStaffLines;
};

} // namespace mireo::MusicTheory
