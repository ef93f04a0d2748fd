/*
 * Keeps a process-wide list of pointers to the chord type constants, filled during static
 * initialisation, and builds chord dictionaries from it. Lookups scan the list in registry order;
 * list returns the types a predicate accepts, or the union of several predicate groups chosen by
 * flag bits. The predicates classify a type by how many intervals it has and which interval
 * numbers appear, mostly through the hasExactly helper.
 */
#include "music_theory/AllChordTypes.h"

#include <initializer_list>

namespace mireo::MusicTheory
{

std::vector<const ChordType*> AllChordTypes::allInstances;

namespace
{
// Only the constants' addresses are taken here, so this works whichever unit's
// constants are initialised first.
[[maybe_unused]] const bool registryFilled = (AllChordTypes::initAllInstances(), true);

// True only when the type has exactly numIntervals intervals and contains every listed number; a
// type can hold other numbers only when the list is shorter than the count.
bool hasExactly(const ChordType& type, int numIntervals, std::initializer_list<int> numbers)
{
    if (type.getNumIntervals() != numIntervals)
        return false;

    for (int number : numbers)
        if (! type.containsIntervalNumber(Interval::Number(number)))
            return false;

    return true;
}

// Degree numbers handed to Interval::Number by the predicates below.
constexpr int unison = 1, third = 3, fifth = 5, sixth = 6, seventh = 7, ninth = 9;
}

int AllChordTypes::getNumChordTypes()
{
    return static_cast<int>(allInstances.size());
}

const ChordType* AllChordTypes::getChordType(int index)
{
    if (index < 0 || index >= getNumChordTypes())
        return nullptr;

    return allInstances[static_cast<size_t>(index)];
}

const ChordType* AllChordTypes::findChordType(const std::vector<Interval>& intervals)
{
    // Returns the first match in registry order, so if two types shared an interval set the
    // earlier one would win.
    for (auto* type : allInstances)
        if (ChordType::haveEqualIntervalSets(intervals, type->getIntervals()))
            return type;

    return nullptr;
}

std::vector<const ChordType*> AllChordTypes::list(bool (*filter)(const ChordType&))
{
    std::vector<const ChordType*> selected;

    if (filter == nullptr)
        return selected;

    for (auto* type : allInstances)
        if (filter(*type))
            selected.push_back(type);

    return selected;
}

std::vector<const ChordType*> AllChordTypes::list(TypeGroupFlags flags)
{
    struct Group
    {
        TypeGroupFlags flag;
        bool (*predicate)(const ChordType&);
    };

    static const Group groups[] = { { majorMinorGroup, isMajorMinor },
                                    { dyadGroup, isDyad },
                                    { triadGroup, isTriad },
                                    { suspendedGroup, isSuspended },
                                    { sixthGroup, isSixth },
                                    { seventhGroup, isSeventh },
                                    { ninthGroup, isNinth } };

    std::vector<const ChordType*> selected;

    for (auto* type : allInstances)
    {
        for (const auto& group : groups)
        {
            // The break adds each type once even when it falls in several requested groups; with
            // majorMinorGroup | triadGroup, a type matching both predicates is listed once.
            if ((flags & group.flag) != 0 && group.predicate(*type))
            {
                selected.push_back(type);
                break;
            }
        }
    }

    return selected;
}

bool AllChordTypes::isMajorMinor(const ChordType& type)
{
    return type == ChordType::major || type == ChordType::minor;
}

bool AllChordTypes::isDyad(const ChordType& type)
{
    return type.getNumIntervals() == 2;
}

bool AllChordTypes::isTriad(const ChordType& type)
{
    return hasExactly(type, 3, { unison, third, fifth });
}

bool AllChordTypes::isSuspended(const ChordType& type)
{
    // Three intervals with unison and fifth but no third: the remaining slot holds some other
    // number, so a type with numbers 1, 2, 5 or 1, 4, 5 passes.
    return hasExactly(type, 3, { unison, fifth }) && ! type.containsIntervalNumber(Interval::Number(third));
}

bool AllChordTypes::isSixth(const ChordType& type)
{
    return hasExactly(type, 4, { unison, third, fifth, sixth });
}

bool AllChordTypes::isSeventh(const ChordType& type)
{
    return hasExactly(type, 4, { unison, third, fifth, seventh });
}

bool AllChordTypes::isNinth(const ChordType& type)
{
    // Either a four-interval chord with a ninth in place of the seventh, or the five-interval
    // chord that has both.
    return hasExactly(type, 4, { unison, third, fifth, ninth })
           || hasExactly(type, 5, { unison, third, fifth, seventh, ninth });
}

bool AllChordTypes::isTriadOrSeventh(const ChordType& type)
{
    return isTriad(type) || isSeventh(type);
}

bool AllChordTypes::isTriadSixthOrSeventh(const ChordType& type)
{
    return isTriad(type) || isSixth(type) || isSeventh(type);
}

bool AllChordTypes::isTriadsSeventhOrNinth(const ChordType& type)
{
    return isTriad(type) || isSeventh(type) || isNinth(type);
}

bool AllChordTypes::isDyadTriadSixthAndSevenths(const ChordType& type)
{
    // The first test is the same as isDyad, written inline.
    return type.getNumIntervals() == 2 || isTriad(type) || isSixth(type) || isSeventh(type);
}

bool AllChordTypes::isAny(const ChordType&)
{
    return true;
}

void AllChordTypes::initAllInstances()
{
    // This order fixes the indexes getChordType answers and which type findChordType returns
    // first.
    allInstances = { &ChordType::none,
                     &ChordType::fifth,
                     &ChordType::major,
                     &ChordType::minor,
                     &ChordType::diminished,
                     &ChordType::augmented,
                     &ChordType::sus2,
                     &ChordType::sus4,
                     &ChordType::majorSeventh,
                     &ChordType::minorSeventh,
                     &ChordType::seventh,
                     &ChordType::diminishedSeventh,
                     &ChordType::halfDiminishedSeventh,
                     &ChordType::majorSixth,
                     &ChordType::minorSixth,
                     &ChordType::ninth,
                     &ChordType::majorNinth,
                     &ChordType::minorNinth };
}

} // namespace mireo::MusicTheory
