/*
 * Implements numeral arithmetic, where a numeral's degree and semitone count are moved separately
 * and both wrap back into one octave. Subtracting two numerals instead gives an unreduced
 * interval, which getIntervalToNumeralAbove then reduces to the ascending interval.
 */
#include "music_theory/Numeral.h"

#include "music_theory/InternalErrorException.h"
#include "music_theory/OutOfRangeException.h"
#include "music_theory/Wrapping.h"

namespace mireo::MusicTheory
{

Numeral::Numeral(const ScaleDegree& degreeToUse, int numSemitonesToUse)
    : degree(degreeToUse), numSemitones(numSemitonesToUse)
{
    if (numSemitones < 0 || numSemitones > 11)
        throw OutOfRangeException("iNumSemitones", "");
}

// The degree takes the interval number unchanged, so only intervals already in the base octave
// give degrees I..VII.
Numeral::Numeral(const Interval& interval)
    : degree(interval.getNumber().getNumStaffPositions()), numSemitones(interval.getNumSemitones())
{
    if (numSemitones < 0)
        throw OutOfRangeException("interval", "");
}

std::string Numeral::getName() const
{
    static const char* const names[] = { "I", "IIb", "II", "IIIb", "III", "IV", "Vb", "V", "VIb", "VI", "VIIb", "VII" };

    // Guards the array index, since the Interval constructor rejects only negative counts.
    if (numSemitones < 0 || numSemitones > 11)
        throw InternalErrorException("");

    return names[numSemitones];
}

ScaleDegree Numeral::getDegree() const
{
    return degree;
}
int Numeral::getNumSemitones() const
{
    return numSemitones;
}

Numeral::operator Interval() const
{
    return { Interval::Number(static_cast<int>(degree)), numSemitones };
}

Numeral Numeral::operator+(const Interval& interval) const
{
    // The degree moves by the interval's staff difference, not its count: V plus a fifth is 5 + 4
    // = 9, wrapped to II, and 7 + 7 = 14 semitones, wrapped to 2.
    return { ScaleDegree(wrap(static_cast<int>(degree) + interval.getNumber().getDifferenceInStaffPositions(), 1,
                              ScaleDegree::iNumDegreesPerOctave)),
             wrap(numSemitones + interval.getNumSemitones(), 0, 11) };
}

Numeral Numeral::operator-(const Interval& interval) const
{
    // Negation flips the sign of the number and the semitones, so V minus a fifth is 5 - 4, degree
    // I, with 7 - 7 = 0 semitones.
    return *this + (-interval);
}

Interval Numeral::operator-(const Numeral& other) const
{
    // Plain integer difference: ScaleDegree's own minus would wrap it into I..VII.
    const int degreeDifference = static_cast<int>(degree) - static_cast<int>(other.degree);
    return { Interval::Number::fromDifferenceInStaffPositions(degreeDifference), numSemitones - other.numSemitones };
}

Interval Numeral::getIntervalToNumeralAbove(const Numeral& other) const
{
    // From V up to II, the raw difference is number -4 with -5 semitones, which reduces to 5 and
    // 7, the perfect fifth.
    return (other - *this).mappedToBaseOctave();
}

bool Numeral::operator==(const Numeral& other) const
{
    return degree == other.degree && numSemitones == other.numSemitones;
}
bool Numeral::operator!=(const Numeral& other) const
{
    return ! (*this == other);
}
bool Numeral::operator<(const Numeral& other) const
{
    return numSemitones < other.numSemitones;
}
bool Numeral::operator>(const Numeral& other) const
{
    return numSemitones > other.numSemitones;
}
bool Numeral::operator<=(const Numeral& other) const
{
    return numSemitones <= other.numSemitones;
}
bool Numeral::operator>=(const Numeral& other) const
{
    return numSemitones >= other.numSemitones;
}

} // namespace mireo::MusicTheory
