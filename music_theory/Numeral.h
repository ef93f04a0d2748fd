#pragma once

#include "music_theory/Interval.h"
#include "music_theory/ScaleDegree.h"

#include <string>

namespace mireo::MusicTheory
{

/** A roman numeral: a scale degree and its distance in semitones (0..11) above the tonic.
    IIIFlat is degree III three semitones up, a minor third. */
class Numeral
{
public:
    /** Throws OutOfRangeException ("iNumSemitones") outside 0..11. */
    Numeral(const ScaleDegree& degree, int numSemitones);

    /** Degree from the raw interval number, which must be 1..7 (OutOfRangeException
        "iDegree"); a negative semitone count throws OutOfRangeException ("interval"). */
    explicit Numeral(const Interval& interval);

    virtual ~Numeral() = default;

    /** Named by the semitone count alone ("I", "IIb", "II" ... "VII"), so IVSharp and
        VFlat are both "Vb". */
    std::string getName() const;

    ScaleDegree getDegree() const;
    int getNumSemitones() const;

    /** The interval from the tonic up to this numeral: IIIFlat is a minor third. */
    operator Interval() const;

    /** Wraps degrees within I..VII and semitones within the octave: V + perfect fifth is II. */
    Numeral operator+(const Interval& interval) const;
    Numeral operator-(const Interval& interval) const;

    /** Degree and semitone differences, not reduced to an octave. */
    Interval operator-(const Numeral& other) const;

    /** The ascending interval from this numeral up to the other, within an octave:
        from V up to II is a perfect fifth. */
    Interval getIntervalToNumeralAbove(const Numeral& other) const;

    /** Equality compares degree and semitones; ordering compares semitones only. */
    bool operator==(const Numeral& other) const;
    bool operator!=(const Numeral& other) const;
    bool operator<(const Numeral& other) const;
    bool operator>(const Numeral& other) const;
    bool operator<=(const Numeral& other) const;
    bool operator>=(const Numeral& other) const;

    static const Numeral I, IIFlat, II, IIIFlat, III, IV, IVSharp, VFlat, V, VIFlat, VI, VIIFlat, VII;

private:
    ScaleDegree degree;
    int numSemitones;
};

} // namespace mireo::MusicTheory
