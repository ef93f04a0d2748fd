#pragma once

#include "music_theory/Interval.h"

#include <string>
#include <vector>

namespace mireo::MusicTheory
{

/** A named set of intervals above a root, the root included as unison: "maj" is unison,
    major third, perfect fifth. Two chord types are equal when their interval sets are
    equal, whatever their shorthands. */
class ChordType
{
public:
    /** A type without intervals (the no-chord). Not validated. */
    explicit ChordType(const std::string& shorthand);

    /** Throws InvalidArgumentException ("intervals") unless there are at least two
        intervals, each occurring once, none below unison, semitones strictly ascending. */
    ChordType(const std::string& shorthand, const std::vector<Interval>& intervals);

    const std::string& getShorthand() const;

    int getNumIntervals() const;

    /** Throws OutOfRangeException ("iIndex") outside 0..getNumIntervals() - 1. */
    Interval getInterval(int index) const;
    const std::vector<Interval>& getIntervals() const;

    /** Number and semitones must match. */
    bool containsInterval(const Interval& interval) const;

    /** Any quality of that number matches. */
    bool containsIntervalNumber(const Interval::Number& number) const;

    /** Compares the interval sets, in any order; shorthands are ignored. */
    bool operator==(const ChordType& other) const;
    bool operator!=(const ChordType& other) const;

    /** Set equality of interval lists without duplicates: same count, every interval of
        the first found in the second. */
    static bool haveEqualIntervalSets(const std::vector<Interval>& first, const std::vector<Interval>& second);

    static const ChordType none, fifth, major, minor, diminished, augmented, sus2, sus4, majorSeventh, minorSeventh,
        seventh, diminishedSeventh, halfDiminishedSeventh, majorSixth, minorSixth, ninth, majorNinth, minorNinth;

private:
    std::string shorthand;
    std::vector<Interval> intervals;
};

} // namespace mireo::MusicTheory
