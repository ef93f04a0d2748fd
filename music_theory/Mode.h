#pragma once

#include "music_theory/ChordType.h"
#include "music_theory/NumeralChord.h"
#include "music_theory/Scale.h"

#include <vector>

namespace mireo::MusicTheory
{

/** A seven-note scale with one numeral on each degree I..VII. Chords on a degree are built
    by stacking thirds inside the mode and named from the chord-type catalogue. */
class Mode : public Scale
{
public:
    /** Validates as Scale does; numerals whose degrees are not I..VII in order throw
        InvalidArgumentException(). */
    Mode(const std::string& shorthand, const Numeral& first, const Numeral& second, const Numeral& third,
         const Numeral& fourth, const Numeral& fifth, const Numeral& sixth, const Numeral& seventh);

    /** The numeral on degree I. */
    Numeral getRoot() const;
    Numeral getNumeralAt(const ScaleDegree& degree) const;

    /** The catalogue type of numTones stacked thirds from degree (3 a triad, 4 a seventh
        chord). Throws InvalidArgumentException() when the stack is no catalogue type, as the
        tonic seventh chord of harmonic minor is not. */
    ChordType getChordTypeAt(const ScaleDegree& degree, int numTones) const;

    NumeralChord getTriadAt(const ScaleDegree& degree) const;
    NumeralChord getTetradAt(const ScaleDegree& degree) const;

    /** The ninth, eleventh and thirteenth above the triad on degree, as compound intervals,
        leaving out each one that lies a minor second above a chord tone (an avoid note). */
    std::vector<Interval> getTensions(const ScaleDegree& degree) const;

    static const Mode ionian, dorian, phrygian, lydian, mixolydian, aeolian, locrian;
};

} // namespace mireo::MusicTheory
