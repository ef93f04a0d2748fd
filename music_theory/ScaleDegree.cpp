/*
 * Holds a degree 1..7, either checked directly on construction or derived from an interval number
 * reduced to one octave. Arithmetic wraps through wrap() and goes back through the checking
 * constructor.
 */
#include "music_theory/ScaleDegree.h"

#include "music_theory/InternalErrorException.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/OutOfRangeException.h"
#include "music_theory/Wrapping.h"

namespace mireo::MusicTheory
{

ScaleDegree::ScaleDegree(int degreeToUse) : degree(degreeToUse)
{
    if (degree < 1 || degree > iNumDegreesPerOctave)
        throw OutOfRangeException("iDegree", "");
}

ScaleDegree::ScaleDegree(const Interval::Number& number) : degree(1)
{
    if (number == Interval::Number(0))
        throw InvalidArgumentException("number", "number must not be Interval::Number::none");

    degree = number.mappedToBaseOctave().getNumStaffPositions();
}

std::string ScaleDegree::getName() const
{
    static const char* const names[] = { "I", "II", "III", "IV", "V", "VI", "VII" };

    // Guards the array index, since names holds exactly seven entries.
    if (degree < 1 || degree > iNumDegreesPerOctave)
        throw InternalErrorException("");

    return names[degree - 1];
}

ScaleDegree::operator int() const
{
    return degree;
}

ScaleDegree ScaleDegree::operator+(int numDegrees) const
{
    // VII + 1 is wrap(8, 1, 7), which is 1.
    return ScaleDegree(wrap(degree + numDegrees, 1, iNumDegreesPerOctave));
}

ScaleDegree ScaleDegree::operator-(int numDegrees) const
{
    // I - 1 is wrap(0, 1, 7). The 0 is raised by 7 to 7, and 1 + 6 % 7 gives 7, so the result is
    // VII.
    return ScaleDegree(wrap(degree - numDegrees, 1, iNumDegreesPerOctave));
}

bool ScaleDegree::operator==(const ScaleDegree& other) const
{
    return degree == other.degree;
}
bool ScaleDegree::operator!=(const ScaleDegree& other) const
{
    return degree != other.degree;
}

} // namespace mireo::MusicTheory
