/*
 * Stores a letter plus a signed accidental count and derives the sound from them: the chroma is
 * the letter's chroma plus the count, wrapped into 0..11. Names round-trip through getName() and
 * the string constructor. Adding an interval first moves the letter by the interval's staff
 * difference, then chooses whatever accidentals reach the target chroma, so the spelling follows
 * the interval number rather than the nearest sound.
 */
#include "music_theory/PitchClass.h"

#include "music_theory/InvalidArgumentException.h"
#include "music_theory/Wrapping.h"

namespace mireo::MusicTheory
{

namespace
{
// Accepts only a run of one repeated sign after the letter. "Fbb" gives -2 and "G###" gives 3,
// while "C#b" or "Bx" throw; a bare letter gives 0.
int parseModifier(const std::string& name)
{
    if (name.size() <= 1)
        return 0;

    const auto accidentals = name.substr(1);
    const char sign = accidentals[0];

    if ((sign != 'b' && sign != '#') || accidentals.find_first_not_of(sign) != std::string::npos)
        throw InvalidArgumentException("name", "'name' must be a string as returned by PitchClass::getName()");

    const auto count = static_cast<int>(accidentals.size());
    return sign == '#' ? count : -count;
}
}

PitchClass::PitchClass() : letter(-1), modifier(0) {}

PitchClass::PitchClass(const AlphabeticPitchClass& letterToUse, int modifierToUse)
    : letter(letterToUse), modifier(modifierToUse)
{
}

// Takes at most the first character as the letter, so an empty name passes an empty string to
// AlphabeticPitchClass.
PitchClass::PitchClass(const std::string& name)
    : letter(name.substr(0, name.empty() ? 0 : 1)), modifier(parseModifier(name))
{
}

std::string PitchClass::getName() const
{
    const auto accidentals = modifier >= 0 ? std::string(static_cast<size_t>(modifier), '#')
                                           : std::string(static_cast<size_t>(-modifier), 'b');
    return letter.getName() + accidentals;
}

AlphabeticPitchClass PitchClass::getAlphabeticPitchClass() const
{
    return letter;
}
int PitchClass::getModifier() const
{
    return modifier;
}

int PitchClass::getChromaIndex() const
{
    return wrap(letter.getChromaIndex() + modifier, 0, 11);
}

bool PitchClass::isEnharmonicEquivalentOf(const PitchClass& other) const
{
    return getChromaIndex() == other.getChromaIndex();
}

PitchClass PitchClass::operator+(const Interval& interval) const
{
    const auto newLetter = letter + interval.getNumber().getDifferenceInStaffPositions();
    // Example G# + major third: 8 + 4 wraps to 0. The new letter B has chroma 11, and 0 - 11 = -11
    // wraps to +1, giving B#.
    const int targetChroma = wrap(getChromaIndex() + interval.getNumSemitones(), 0, 11);

    // -5..+6 covers every distance between a letter and a chroma; +6 is written as six sharps.
    return { newLetter, wrap(targetChroma - newLetter.getChromaIndex(), -5, 6) };
}

PitchClass PitchClass::operator-(const Interval& interval) const
{
    return *this + (-interval);
}

Interval PitchClass::operator-(const PitchClass& other) const
{
    const int staffPositions = letter.getNumStaffPositionsAboveC() - other.letter.getNumStaffPositionsAboveC();
    return Interval(Interval::Number::fromDifferenceInStaffPositions(staffPositions),
                    getChromaIndex() - other.getChromaIndex())
        .mappedToBaseOctave();
}

bool PitchClass::operator==(const PitchClass& other) const
{
    return letter == other.letter && modifier == other.modifier;
}

bool PitchClass::operator!=(const PitchClass& other) const
{
    return ! (*this == other);
}

} // namespace mireo::MusicTheory
