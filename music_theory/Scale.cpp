/*
 * Holds a named, ordered list of numerals that is checked once at construction. Lookups and
 * comparison then rely on that list having no duplicates and strictly rising semitones. Subclasses
 * read the list through getNumerals() to add their own checks.
 */
#include "music_theory/Scale.h"

#include "music_theory/InvalidArgumentException.h"
#include "music_theory/OutOfRangeException.h"

#include <algorithm>

namespace mireo::MusicTheory
{

Scale::Scale(const std::string& shorthandToUse, const std::vector<Numeral>& numeralsToUse)
    : shorthand(shorthandToUse), numerals(numeralsToUse)
{
    for (size_t i = 0; i < numerals.size(); ++i)
    {
        // Compares each numeral against the whole list, so a duplicate is caught even when the two
        // copies are not adjacent.
        if (std::count(numerals.begin(), numerals.end(), numerals[i]) != 1)
            throw InvalidArgumentException("numerals", "'numerals' contains multiple instances of the same numeral");

        if (i > 0 && numerals[i - 1].getNumSemitones() >= numerals[i].getNumSemitones())
            throw InvalidArgumentException("numerals", "'numerals' must be sorted in ascending order");
    }
}

const std::string& Scale::getShorthand() const
{
    return shorthand;
}

int Scale::getNumNumerals() const
{
    return static_cast<int>(numerals.size());
}

Numeral Scale::getNumeralAtIndex(int index) const
{
    if (index < 0 || index >= getNumNumerals())
        throw OutOfRangeException("iIndex", "");

    return numerals[static_cast<size_t>(index)];
}

bool Scale::contains(const Numeral& numeral) const
{
    return std::find(numerals.begin(), numerals.end(), numeral) != numerals.end();
}

bool Scale::operator==(const Scale& other) const
{
    if (numerals.size() != other.numerals.size())
        return false;

    // Equal sizes plus every numeral of other found here means the two hold the same set, because
    // the constructor forbids duplicates. Order and shorthand do not matter.
    return std::all_of(other.numerals.begin(), other.numerals.end(),
                       [this](const Numeral& numeral) { return contains(numeral); });
}

bool Scale::operator!=(const Scale& other) const
{
    return ! (*this == other);
}

const std::vector<Numeral>& Scale::getNumerals() const
{
    return numerals;
}

} // namespace mireo::MusicTheory
