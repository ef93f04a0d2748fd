/*
 * Spells a numeral chord by adding each interval of its chord type to the root numeral, so chord
 * tones wrap within the octave like any numeral sum.
 */
#include "music_theory/NumeralChord.h"

#include "music_theory/OutOfRangeException.h"

#include <algorithm>

namespace mireo::MusicTheory
{

NumeralChord::NumeralChord(const Numeral& rootToUse, const ChordType& typeToUse) : root(rootToUse), type(typeToUse) {}

Numeral NumeralChord::getRoot() const
{
    return root;
}
const ChordType& NumeralChord::getChordType() const
{
    return type;
}

std::string NumeralChord::getName() const
{
    return root.getName() + ":" + type.getShorthand();
}

int NumeralChord::getNumNumerals() const
{
    return type.getNumIntervals();
}

Numeral NumeralChord::getNumeral(int index) const
{
    if (index < 0 || index >= getNumNumerals())
        throw OutOfRangeException("iIndex", "");

    // In V:7 the minor seventh gives degree 5 + 6 = 11, wrapped to IV, and 7 + 10 = 17 semitones,
    // wrapped to 5.
    return root + type.getIntervals()[static_cast<size_t>(index)];
}

std::vector<Numeral> NumeralChord::getNumerals() const
{
    std::vector<Numeral> numerals;

    for (const auto& interval : type.getIntervals())
        numerals.push_back(root + interval);

    return numerals;
}

bool NumeralChord::contains(const Numeral& numeral) const
{
    // The list is rebuilt on each call, and matching uses Numeral equality, which compares degree
    // and semitones, so IVSharp does not match VFlat.
    const auto numerals = getNumerals();
    return std::find(numerals.begin(), numerals.end(), numeral) != numerals.end();
}

bool NumeralChord::operator==(const NumeralChord& other) const
{
    return root == other.root && type == other.type;
}

bool NumeralChord::operator!=(const NumeralChord& other) const
{
    return ! (*this == other);
}

} // namespace mireo::MusicTheory
