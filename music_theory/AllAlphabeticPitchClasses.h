#pragma once

#include "music_theory/AlphabeticPitchClass.h"

#include <string>
#include <vector>

namespace mireo::MusicTheory
{

/** The registry of letter names: none, C, D, E, F, G, A, B in this order. It is filled
    during static initialisation and read-only afterwards, so it must not be used from
    another unit's static initialiser. */
class AllAlphabeticPitchClasses
{
public:
    static int getNumAlphabeticPitchClasses();

    /** Exact, case-sensitive match on getName() ("none" finds none); null if nothing matches. */
    static const AlphabeticPitchClass* findByName(const std::string& name);

    /** Null outside 0..12 and for chroma indexes that have no letter (1, 3, 6, 8, 10). */
    static const AlphabeticPitchClass* findByChromaIndex(int chromaIndex);

    /** Null outside 0..6. */
    static const AlphabeticPitchClass* findByNumStaffPositionsAboveC(int numStaffPositionsAboveC);

    /** Builds allInstances from the letter constants; called once at start-up. */
    static void initAllInstances();

    static std::vector<const AlphabeticPitchClass*> allInstances;
};

} // namespace mireo::MusicTheory
