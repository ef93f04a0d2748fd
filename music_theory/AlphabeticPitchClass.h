#pragma once

#include <string>

namespace mireo::MusicTheory
{

/** A letter name: the number of staff positions above C (C 0, D 1 ... B 6), or -1 for none. */
class AlphabeticPitchClass
{
public:
    /** Throws OutOfRangeException ("iStaffPosition") outside -1..6. */
    explicit AlphabeticPitchClass(int numStaffPositionsAboveC);

    /** "" gives none; one letter A..G in either case gives that letter. Anything else
        throws InvalidArgumentException ("name"). */
    explicit AlphabeticPitchClass(const std::string& name);

    virtual ~AlphabeticPitchClass() = default;

    /** "C" .. "B", or "none". */
    std::string getName() const;

    /** Semitones above C (C 0, D 2, E 4, F 5, G 7, A 9, B 11), -1 for none. */
    int getChromaIndex() const;

    int getNumStaffPositionsAboveC() const;

    /** The letter numStaffPositions higher, wrapping within C..B: B + 1 is C.
        Throws InvalidOperationException on none. */
    AlphabeticPitchClass operator+(int numStaffPositions) const;
    AlphabeticPitchClass operator-(int numStaffPositions) const;

    bool operator==(const AlphabeticPitchClass& other) const;
    bool operator!=(const AlphabeticPitchClass& other) const;

    static const AlphabeticPitchClass none, C, D, E, F, G, A, B;

private:
    int numStaffPositionsAboveC;
};

} // namespace mireo::MusicTheory
