/*
 * Implements interval arithmetic in which the interval number and the semitone count are carried
 * separately and combined component by component. Number converts its inclusive count to a
 * zero-based staff difference before adding, subtracting or scaling, then converts back, so the
 * off-by-one of musical counting never accumulates. Interval delegates its number to Number and
 * adds its semitones as plain integers. Reduction to one octave goes through the shared wrap
 * helper, using the seven-degree octave from ScaleDegree.
 */
#include "music_theory/Interval.h"

#include "music_theory/InvalidOperationException.h"
#include "music_theory/ScaleDegree.h"
#include "music_theory/Wrapping.h"

#include <cstdlib>

namespace mireo::MusicTheory
{

//==============================================================================
Interval::Number::Number() : numStaffPositions(0) {}

Interval::Number::Number(int numStaffPositionsToUse) : numStaffPositions(numStaffPositionsToUse) {}

Interval::Number Interval::Number::fromDifferenceInStaffPositions(int difference)
{
    // A difference of 0 is a unison, never none.
    return Number(difference >= 0 ? difference + 1 : difference - 1);
}

int Interval::Number::getNumStaffPositions() const
{
    return numStaffPositions;
}

// none yields 0, the same as a unison, so in arithmetic none behaves like a unison: none + third
// gives a third.
int Interval::Number::getDifferenceInStaffPositions() const
{
    if (numStaffPositions >= 1)
        return numStaffPositions - 1;

    if (numStaffPositions <= -1)
        return numStaffPositions + 1;

    return 0;
}

// Adding differences, a third plus a third is 2 + 2 = 4, a fifth, where adding the counts would
// give a sixth.
Interval::Number Interval::Number::operator+(const Number& other) const
{
    return fromDifferenceInStaffPositions(getDifferenceInStaffPositions() + other.getDifferenceInStaffPositions());
}

Interval::Number Interval::Number::operator-(const Number& other) const
{
    return fromDifferenceInStaffPositions(getDifferenceInStaffPositions() - other.getDifferenceInStaffPositions());
}

Interval::Number Interval::Number::operator-() const
{
    return Number(-numStaffPositions);
}

// Scales the magnitude and restores the sign afterwards: a third times -2 gives difference 4, a
// fifth, and then -5.
Interval::Number Interval::Number::operator*(int factor) const
{
    if (factor == 0)
        return unison;

    const auto scaled = fromDifferenceInStaffPositions(getDifferenceInStaffPositions() * std::abs(factor));
    return factor < 0 ? -scaled : scaled;
}

bool Interval::Number::operator==(const Number& other) const
{
    return numStaffPositions == other.numStaffPositions;
}
bool Interval::Number::operator!=(const Number& other) const
{
    return numStaffPositions != other.numStaffPositions;
}
// Compares raw counts, so every descending number sorts below none and unison: -3 < 0 < 1.
bool Interval::Number::operator<(const Number& other) const
{
    return numStaffPositions < other.numStaffPositions;
}
bool Interval::Number::operator>(const Number& other) const
{
    return numStaffPositions > other.numStaffPositions;
}
bool Interval::Number::operator<=(const Number& other) const
{
    return numStaffPositions <= other.numStaffPositions;
}
bool Interval::Number::operator>=(const Number& other) const
{
    return numStaffPositions >= other.numStaffPositions;
}

void Interval::Number::mapToBaseOctave()
{
    // Without this check, none would take difference 0 and silently become a unison.
    if (numStaffPositions == 0)
        throw InvalidOperationException("mapToBaseOctave() is not allowed on Interval::Number::none");

    // A tenth has difference 9, which wraps to 2 in 0..6, giving 3, a third.
    numStaffPositions = wrap(getDifferenceInStaffPositions(), 0, ScaleDegree::iNumDegreesPerOctave - 1) + 1;
}

Interval::Number Interval::Number::mappedToBaseOctave() const
{
    auto copy = *this;
    copy.mapToBaseOctave();
    return copy;
}

//==============================================================================
Interval::Interval() : number(1), numSemitones(0) {}

Interval::Interval(const Number& numberToUse, int numSemitonesToUse)
    : number(numberToUse), numSemitones(numSemitonesToUse)
{
}

Interval::Number Interval::getNumber() const
{
    return number;
}
int Interval::getNumSemitones() const
{
    return numSemitones;
}

// Component-wise: a minor third (3, 3) plus a major third (3, 4) gives (5, 7), a perfect fifth.
Interval Interval::operator+(const Interval& other) const
{
    return { number + other.number, numSemitones + other.numSemitones };
}

Interval Interval::operator-(const Interval& other) const
{
    return { number - other.number, numSemitones - other.numSemitones };
}

Interval Interval::operator-() const
{
    return { -number, -numSemitones };
}

Interval Interval::operator*(int factor) const
{
    return { number * factor, numSemitones * factor };
}

bool Interval::operator==(const Interval& other) const
{
    return number == other.number && numSemitones == other.numSemitones;
}

bool Interval::operator!=(const Interval& other) const
{
    return ! (*this == other);
}
bool Interval::operator<(const Interval& other) const
{
    return numSemitones < other.numSemitones;
}
bool Interval::operator>(const Interval& other) const
{
    return numSemitones > other.numSemitones;
}
bool Interval::operator<=(const Interval& other) const
{
    return numSemitones <= other.numSemitones;
}
bool Interval::operator>=(const Interval& other) const
{
    return numSemitones >= other.numSemitones;
}

void Interval::mapToBaseOctave()
{
    // Reducing the number first means an interval whose number is none throws before its semitones
    // change, so the object is left as it was.
    number.mapToBaseOctave();
    // -5 semitones wraps to 7, and 14 wraps to 2.
    numSemitones = wrap(numSemitones, 0, 11);
}

Interval Interval::mappedToBaseOctave() const
{
    auto copy = *this;
    copy.mapToBaseOctave();
    return copy;
}

} // namespace mireo::MusicTheory
