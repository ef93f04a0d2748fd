#pragma once

#include "music_theory/Scale.h"

namespace mireo::MusicTheory
{

/** A five-note scale on the degrees I, II, III, V and VI. */
class PentatonicScale : public Scale
{
public:
    /** Validates as Scale does; other degrees throw InvalidArgumentException(). */
    PentatonicScale(const std::string& shorthand, const Numeral& first, const Numeral& second, const Numeral& third,
                    const Numeral& fourth, const Numeral& fifth);

    static const PentatonicScale major, minor;
};

} // namespace mireo::MusicTheory
