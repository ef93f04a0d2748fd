/*
 * Forwards seven numerals to Mode and adds one query: whether the scale holds the major-third
 * numeral.
 */
#include "music_theory/DiatonicScale.h"

namespace mireo::MusicTheory
{

DiatonicScale::DiatonicScale(const std::string& shorthandToUse, const Numeral& first, const Numeral& second,
                             const Numeral& third, const Numeral& fourth, const Numeral& fifth, const Numeral& sixth,
                             const Numeral& seventh)
    : Mode(shorthandToUse, first, second, third, fourth, fifth, sixth, seventh)
{
}

bool DiatonicScale::isMajor() const
{
    // Matches only that exact numeral, so a scale with a minor third reports false.
    return contains(Numeral(ScaleDegree(3), 4));
}

} // namespace mireo::MusicTheory
