/*
 * Keeps a process-wide list of pointers to the letter constants, filled by initAllInstances during
 * static initialisation, and answers lookups over it by name, chroma index or staff position. Each
 * lookup is a linear scan in registry order that returns the first matching letter, or null when
 * none matches or the argument is out of range.
 */
#include "music_theory/AllAlphabeticPitchClasses.h"

namespace mireo::MusicTheory
{

std::vector<const AlphabeticPitchClass*> AllAlphabeticPitchClasses::allInstances;

namespace
{
// Only the constants' addresses are taken here, so this works whichever unit's
// constants are initialised first.
[[maybe_unused]] const bool registryFilled = (AllAlphabeticPitchClasses::initAllInstances(), true);
}

int AllAlphabeticPitchClasses::getNumAlphabeticPitchClasses()
{
    // Counts the registry entries with none included, so it is 8 once filled.
    return static_cast<int>(allInstances.size());
}

const AlphabeticPitchClass* AllAlphabeticPitchClasses::findByName(const std::string& name)
{
    for (auto* letter : allInstances)
        if (letter->getName() == name)
            return letter;

    return nullptr;
}

const AlphabeticPitchClass* AllAlphabeticPitchClasses::findByChromaIndex(int chromaIndex)
{
    if (chromaIndex < 0 || chromaIndex > 12)
        return nullptr;

    for (auto* letter : allInstances)
        if (letter->getChromaIndex() == chromaIndex)
            return letter;

    return nullptr;
}

const AlphabeticPitchClass* AllAlphabeticPitchClasses::findByNumStaffPositionsAboveC(int numStaffPositionsAboveC)
{
    // The upper bound comes from the registry size rather than a fixed constant.
    if (numStaffPositionsAboveC < 0 || numStaffPositionsAboveC >= getNumAlphabeticPitchClasses())
        return nullptr;

    for (auto* letter : allInstances)
        if (letter->getNumStaffPositionsAboveC() == numStaffPositionsAboveC)
            return letter;

    return nullptr;
}

void AllAlphabeticPitchClasses::initAllInstances()
{
    allInstances = { &AlphabeticPitchClass::none, &AlphabeticPitchClass::C, &AlphabeticPitchClass::D,
                     &AlphabeticPitchClass::E,    &AlphabeticPitchClass::F, &AlphabeticPitchClass::G,
                     &AlphabeticPitchClass::A,    &AlphabeticPitchClass::B };
}

} // namespace mireo::MusicTheory
