/*
 * Keeps a process-wide list of the four diatonic scale constants, filled during static
 * initialisation, and hands them out by index or through a filter function. The select functions
 * are filters for list; a null filter yields an empty list rather than every scale.
 */
#include "music_theory/AllDiatonicScales.h"

namespace mireo::MusicTheory
{

std::vector<const DiatonicScale*> AllDiatonicScales::allInstances;

namespace
{
// Only the constants' addresses are taken here, so this works whichever unit's
// constants are initialised first.
[[maybe_unused]] const bool registryFilled = (AllDiatonicScales::initAllInstances(), true);
}

int AllDiatonicScales::getNumInstances()
{
    return static_cast<int>(allInstances.size());
}

const DiatonicScale* AllDiatonicScales::getInstance(int index)
{
    if (index < 0 || index >= getNumInstances())
        return nullptr;

    return allInstances[static_cast<size_t>(index)];
}

std::vector<const DiatonicScale*> AllDiatonicScales::list(bool (*filter)(const DiatonicScale&))
{
    std::vector<const DiatonicScale*> selected;

    if (filter == nullptr)
        return selected;

    for (auto* scale : allInstances)
        if (filter(*scale))
            selected.push_back(scale);

    return selected;
}

bool AllDiatonicScales::selectAll(const DiatonicScale&)
{
    return true;
}

bool AllDiatonicScales::selectMajorAndAeolicMinor(const DiatonicScale& scale)
{
    return scale == DiatonicScale::major || scale == DiatonicScale::aeolicMinor;
}

bool AllDiatonicScales::selectMajorMinor(const DiatonicScale& scale)
{
    // With the current registry this accepts all four entries, so it selects the same scales as
    // selectAll.
    return scale == DiatonicScale::major || scale == DiatonicScale::aeolicMinor || scale == DiatonicScale::harmonicMinor
           || scale == DiatonicScale::melodicMinor;
}

void AllDiatonicScales::initAllInstances()
{
    // The order here sets the indexes getInstance answers, 0 for major through 3 for melodicMinor.
    allInstances = { &DiatonicScale::major, &DiatonicScale::aeolicMinor, &DiatonicScale::harmonicMinor,
                     &DiatonicScale::melodicMinor };
}

} // namespace mireo::MusicTheory
