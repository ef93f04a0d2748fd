#pragma once

#include "music_theory/DiatonicScale.h"

#include <vector>

namespace mireo::MusicTheory
{

/** The registry of diatonic scales: major, aeolicMinor, harmonicMinor, melodicMinor. It is
    filled during static initialisation and read-only afterwards, so it must not be used
    from another unit's static initialiser. */
class AllDiatonicScales
{
public:
    static int getNumInstances();

    /** Null outside 0..getNumInstances() - 1. */
    static const DiatonicScale* getInstance(int index);

    /** Every registered scale the filter accepts, in registry order. A null filter selects nothing. */
    static std::vector<const DiatonicScale*> list(bool (*filter)(const DiatonicScale&));

    static bool selectAll(const DiatonicScale& scale);
    static bool selectMajorAndAeolicMinor(const DiatonicScale& scale);
    static bool selectMajorMinor(const DiatonicScale& scale);

    /** Builds allInstances from the scale constants; called once at start-up. */
    static void initAllInstances();

    static std::vector<const DiatonicScale*> allInstances;
};

} // namespace mireo::MusicTheory
