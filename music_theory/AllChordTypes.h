#pragma once

#include "music_theory/ChordType.h"

#include <vector>

namespace mireo::MusicTheory
{

/** The registry of the 18 catalogue chord types, in a fixed order (none, 5, maj, min, dim,
    aug, sus2, sus4, maj7, min7, 7, dim7, hdim7, maj6, min6, 9, maj9, min9), and the
    predicates that select chord dictionaries from it. The registry is filled during static
    initialisation and read-only afterwards, so it must not be used from another unit's
    static initialiser. */
class AllChordTypes
{
public:
    /** Groups for list (TypeGroupFlags); combine with |. */
    enum TypeGroupFlags
    {
        majorMinorGroup = 1,
        dyadGroup = 2,
        triadGroup = 4,
        suspendedGroup = 8,
        sixthGroup = 16,
        seventhGroup = 32,
        ninthGroup = 64
    };

    static int getNumChordTypes();

    /** Null outside 0..17. */
    static const ChordType* getChordType(int index);

    /** The first registered type with the same interval set, in any order; an empty list
        finds none. Null when no type matches. */
    static const ChordType* findChordType(const std::vector<Interval>& intervals);

    /** Every registered type the filter accepts, in registry order. A null filter selects nothing. */
    static std::vector<const ChordType*> list(bool (*filter)(const ChordType&));

    /** Every registered type that belongs to at least one of the groups, in registry order. */
    static std::vector<const ChordType*> list(TypeGroupFlags flags);

    // Predicates look at interval numbers and counts only, never at semitones.
    static bool isMajorMinor(const ChordType& type);
    static bool isDyad(const ChordType& type);
    static bool isTriad(const ChordType& type);
    static bool isSuspended(const ChordType& type);
    static bool isSixth(const ChordType& type);
    static bool isSeventh(const ChordType& type);
    static bool isNinth(const ChordType& type);
    static bool isTriadOrSeventh(const ChordType& type);
    static bool isTriadSixthOrSeventh(const ChordType& type);
    static bool isTriadsSeventhOrNinth(const ChordType& type);
    static bool isDyadTriadSixthAndSevenths(const ChordType& type);
    static bool isAny(const ChordType& type);

    /** Builds allInstances from the chord type constants; called once at start-up. */
    static void initAllInstances();

    static std::vector<const ChordType*> allInstances;
};

inline AllChordTypes::TypeGroupFlags operator|(AllChordTypes::TypeGroupFlags a, AllChordTypes::TypeGroupFlags b)
{
    return static_cast<AllChordTypes::TypeGroupFlags>(static_cast<int>(a) | static_cast<int>(b));
}

} // namespace mireo::MusicTheory
