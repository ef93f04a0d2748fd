/*
 * Forwards the shorthand and numerals unchanged to Scale and adds no behaviour of its own.
 */
#include "music_theory/ChromaticScale.h"

namespace mireo::MusicTheory
{

ChromaticScale::ChromaticScale(const std::string& shorthandToUse, const std::vector<Numeral>& numeralsToUse)
    : Scale(shorthandToUse, numeralsToUse)
{
}

} // namespace mireo::MusicTheory
