#pragma once

#include "music_theory/Mode.h"

namespace mireo::MusicTheory
{

/** The seven-note scales a key can be built on. */
class DiatonicScale : public Mode
{
public:
    DiatonicScale(const std::string& shorthand, const Numeral& first, const Numeral& second, const Numeral& third,
                  const Numeral& fourth, const Numeral& fifth, const Numeral& sixth, const Numeral& seventh);

    /** True when the scale has a major third (the numeral III). */
    bool isMajor() const;

    static const DiatonicScale major, aeolicMinor, harmonicMinor, melodicMinor;
};

} // namespace mireo::MusicTheory
