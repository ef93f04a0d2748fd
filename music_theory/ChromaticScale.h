#pragma once

#include "music_theory/Scale.h"

namespace mireo::MusicTheory
{

/** All twelve semitones as numerals; the tritone is spelled IVSharp. */
class ChromaticScale : public Scale
{
public:
    ChromaticScale(const std::string& shorthand, const std::vector<Numeral>& numerals);

    static const ChromaticScale chromatic;
};

} // namespace mireo::MusicTheory
