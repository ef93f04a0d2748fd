#include "app/ChordTimeline.h"

#include <algorithm>

namespace
{
// Pressing "previous" just after a change should reach the one before it.
constexpr double previousGraceSeconds = 0.3;
// A jump to a change between two samples lands on the sample before it: from there the
// next change is the one after.
constexpr double nextToleranceSeconds = 0.001;

int wrap12(int value)
{
    return ((value % 12) + 12) % 12;
}
}

void ChordTimeline::setChanges(std::vector<Change> newChanges)
{
    changes = std::move(newChanges);
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.seconds < b.seconds; });
}

int ChordTimeline::indexAt(double seconds) const
{
    const auto after = std::upper_bound(changes.begin(), changes.end(), seconds,
                                        [](double s, const Change& c) { return s < c.seconds; });
    return (int) (after - changes.begin()) - 1;
}

double ChordTimeline::previousChange(double seconds) const
{
    double found = 0.0;
    for (const auto& change : changes)
        if (change.seconds < seconds - previousGraceSeconds)
            found = change.seconds;
    return found;
}

double ChordTimeline::nextChange(double seconds) const
{
    for (const auto& change : changes)
        if (change.seconds > seconds + nextToleranceSeconds)
            return change.seconds;
    return -1.0;
}

int ChordTimeline::transposeRoot(int rootPitchClass, int semitones)
{
    return rootPitchClass < 0 ? rootPitchClass : wrap12(rootPitchClass + semitones);
}
