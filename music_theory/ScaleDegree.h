#pragma once

#include "music_theory/Interval.h"

#include <string>

namespace mireo::MusicTheory
{

/** A degree of a seven-note scale, 1..7. */
class ScaleDegree
{
public:
    /** Staff positions (and letter names) per octave. */
    static constexpr int iNumDegreesPerOctave = 7;

    /** Throws OutOfRangeException ("iDegree") outside 1..7. */
    ScaleDegree(int degree);

    /** The number reduced to the base octave: a ninth gives II, a descending third VI.
        Throws InvalidArgumentException on Interval::Number::none. */
    explicit ScaleDegree(const Interval::Number& number);

    /** "I" .. "VII". */
    std::string getName() const;

    operator int() const;

    /** Degree arithmetic wraps within I..VII: VII + 1 is I. */
    ScaleDegree operator+(int numDegrees) const;
    ScaleDegree operator-(int numDegrees) const;

    bool operator==(const ScaleDegree& other) const;
    bool operator!=(const ScaleDegree& other) const;

    static const ScaleDegree I, II, III, IV, V, VI, VII;

private:
    int degree;
};

} // namespace mireo::MusicTheory
