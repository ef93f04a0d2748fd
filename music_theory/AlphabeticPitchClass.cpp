/*
 * Stores a letter name as its count of staff positions above C, 0 for C through 6 for B, with -1
 * meaning none. Both constructors reduce their input to that one integer. The int form
 * range-checks it, and the string form maps one letter in either case and maps an empty string to
 * none. The name and chroma lookups read tables shifted by one so that none lands in slot 0.
 * Letter arithmetic wraps within the seven letters.
 */
#include "music_theory/AlphabeticPitchClass.h"

#include "music_theory/InternalErrorException.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/InvalidOperationException.h"
#include "music_theory/OutOfRangeException.h"
#include "music_theory/ScaleDegree.h"
#include "music_theory/Wrapping.h"

#include <cctype>

namespace mireo::MusicTheory
{

namespace
{
// The none sentinel; the lookup tables below reserve index 0 for it.
constexpr int noneValue = -1;

bool isValidValue(int value)
{
    // Accepts none (-1) and every letter below ScaleDegree::iNumDegreesPerOctave.
    return value >= noneValue && value < ScaleDegree::iNumDegreesPerOctave;
}

int parseLetter(const std::string& name)
{
    if (name.empty())
        return noneValue;

    if (name.size() != 1)
        throw InvalidArgumentException("name", "'name' must be one of C, D, E, F, G, A, B, c, d, e, f, g, a, b");

    // The cast to unsigned char keeps toupper defined for bytes above 127, and upper-casing first
    // lets lower-case letters through.
    switch (std::toupper(static_cast<unsigned char>(name[0])))
    {
        case 'C': return 0;
        case 'D': return 1;
        case 'E': return 2;
        case 'F': return 3;
        case 'G': return 4;
        case 'A': return 5;
        case 'B': return 6;
        default: break;
    }

    throw InvalidArgumentException("name", "'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b");
}
}

AlphabeticPitchClass::AlphabeticPitchClass(int numStaffPositionsAboveCToUse)
    : numStaffPositionsAboveC(numStaffPositionsAboveCToUse)
{
    if (! isValidValue(numStaffPositionsAboveC))
        throw OutOfRangeException("iStaffPosition", "");
}

AlphabeticPitchClass::AlphabeticPitchClass(const std::string& name) : numStaffPositionsAboveC(parseLetter(name)) {}

std::string AlphabeticPitchClass::getName() const
{
    static const char* const names[] = { "none", "C", "D", "E", "F", "G", "A", "B" };

    if (! isValidValue(numStaffPositionsAboveC))
        throw InternalErrorException("");

    // The +1 shifts none (-1) to index 0: D (1) reads names[2], which is "D".
    return names[numStaffPositionsAboveC + 1];
}

int AlphabeticPitchClass::getChromaIndex() const
{
    static const int chromaIndexes[] = { -1, 0, 2, 4, 5, 7, 9, 11 };

    if (! isValidValue(numStaffPositionsAboveC))
        throw InternalErrorException("");

    // Uses the same shift: A (5) reads chromaIndexes[6], which is 9 semitones.
    return chromaIndexes[numStaffPositionsAboveC + 1];
}

int AlphabeticPitchClass::getNumStaffPositionsAboveC() const
{
    return numStaffPositionsAboveC;
}

AlphabeticPitchClass AlphabeticPitchClass::operator+(int numStaffPositions) const
{
    if (numStaffPositionsAboveC == noneValue)
        throw InvalidOperationException("Operation is not defined on AlphabeticPitchClass::none.");

    // Wrapping keeps the sum in 0..6: B (6) + 1 = 7 wraps to C (0).
    return AlphabeticPitchClass(
        wrap(numStaffPositionsAboveC + numStaffPositions, 0, ScaleDegree::iNumDegreesPerOctave - 1));
}

AlphabeticPitchClass AlphabeticPitchClass::operator-(int numStaffPositions) const
{
    // Negating reuses the none check and the wrap, so C - 1 gives B.
    return *this + (-numStaffPositions);
}

bool AlphabeticPitchClass::operator==(const AlphabeticPitchClass& other) const
{
    return numStaffPositionsAboveC == other.numStaffPositionsAboveC;
}

bool AlphabeticPitchClass::operator!=(const AlphabeticPitchClass& other) const
{
    return numStaffPositionsAboveC != other.numStaffPositionsAboveC;
}

} // namespace mireo::MusicTheory
