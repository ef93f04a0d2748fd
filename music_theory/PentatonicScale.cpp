/*
 * Builds a five-numeral scale through Scale, which rejects duplicates and semitones that do not
 * rise, then requires the degrees to be I, II, III, V, VI in that order.
 */
#include "music_theory/PentatonicScale.h"

#include "music_theory/InvalidArgumentException.h"

namespace mireo::MusicTheory
{

PentatonicScale::PentatonicScale(const std::string& shorthandToUse, const Numeral& first, const Numeral& second,
                                 const Numeral& third, const Numeral& fourth, const Numeral& fifth)
    : Scale(shorthandToUse, { first, second, third, fourth, fifth })
{
    const int expectedDegrees[] = { 1, 2, 3, 5, 6 };

    // Altered numerals still pass, because the check reads the degree only: VIFlat has degree 6.
    for (int index = 0; index < 5; ++index)
        if (static_cast<int>(getNumerals()[static_cast<size_t>(index)].getDegree()) != expectedDegrees[index])
            throw InvalidArgumentException();
}

} // namespace mireo::MusicTheory
