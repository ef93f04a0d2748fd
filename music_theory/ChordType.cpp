/*
 * Holds a shorthand and an interval list. The two-argument constructor validates the list, so
 * every type built with intervals has at least two distinct, non-negative, strictly ascending
 * intervals. The shorthand-only form leaves the list empty. Queries are linear scans of the list,
 * and equality ignores both shorthands and order by comparing the lists as sets.
 */
#include "music_theory/ChordType.h"

#include "music_theory/InvalidArgumentException.h"
#include "music_theory/OutOfRangeException.h"

#include <algorithm>

namespace mireo::MusicTheory
{

namespace
{
void validateIntervals(const std::vector<Interval>& intervals)
{
    // Fewer than two is rejected, so an empty list can only come from the shorthand-only
    // constructor.
    if (intervals.size() < 2)
        throw InvalidArgumentException("intervals", "intervals.size() < 2");

    // The checks run per index in this order, so the first failing one decides the message.
    for (size_t i = 0; i < intervals.size(); ++i)
    {
        // Each element is counted across the whole list, which is quadratic in its size. Any count
        // other than one is a duplicate, reported before the ordering check could catch it.
        if (std::count(intervals.begin(), intervals.end(), intervals[i]) != 1)
            throw InvalidArgumentException("intervals", "'intervals' contains multiple instances of the same interval");

        if (intervals[i].getNumSemitones() < 0) // below unison
            throw InvalidArgumentException("intervals",
                                           "'intervals' contains one or more intervals smaller than Interval::unison");

        // Comparing semitones rather than intervals also rejects two spellings of one pitch: an
        // augmented fourth and a diminished fifth both have 6 semitones.
        if (i > 0 && intervals[i].getNumSemitones() <= intervals[i - 1].getNumSemitones())
            throw InvalidArgumentException("intervals", "'intervals' should be sorted in ascending order");
    }
}
}

ChordType::ChordType(const std::string& shorthandToUse) : shorthand(shorthandToUse) {}

ChordType::ChordType(const std::string& shorthandToUse, const std::vector<Interval>& intervalsToUse)
    : shorthand(shorthandToUse), intervals(intervalsToUse)
{
    // Validates the stored member copy; a throw here ends construction.
    validateIntervals(intervals);
}

const std::string& ChordType::getShorthand() const
{
    return shorthand;
}

int ChordType::getNumIntervals() const
{
    return static_cast<int>(intervals.size());
}

Interval ChordType::getInterval(int index) const
{
    if (index < 0 || index >= getNumIntervals())
        throw OutOfRangeException("iIndex", "");

    return intervals[static_cast<size_t>(index)];
}

const std::vector<Interval>& ChordType::getIntervals() const
{
    return intervals;
}

bool ChordType::containsInterval(const Interval& interval) const
{
    // Uses Interval's operator==, so both number and quality must match.
    return std::find(intervals.begin(), intervals.end(), interval) != intervals.end();
}

bool ChordType::containsIntervalNumber(const Interval::Number& number) const
{
    return std::any_of(intervals.begin(), intervals.end(),
                       [&number](const Interval& interval) { return interval.getNumber() == number; });
}

bool ChordType::operator==(const ChordType& other) const
{
    return haveEqualIntervalSets(intervals, other.intervals);
}

bool ChordType::operator!=(const ChordType& other) const
{
    return ! (*this == other);
}

bool ChordType::haveEqualIntervalSets(const std::vector<Interval>& first, const std::vector<Interval>& second)
{
    // The size check plus a one-way search proves set equality only because neither list holds
    // duplicates; with duplicates, [a, a] would match [a, b].
    if (first.size() != second.size())
        return false;

    return std::all_of(first.begin(), first.end(), [&second](const Interval& interval) {
        return std::find(second.begin(), second.end(), interval) != second.end();
    });
}

} // namespace mireo::MusicTheory
