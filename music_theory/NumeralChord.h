#pragma once

#include "music_theory/ChordType.h"
#include "music_theory/Numeral.h"

#include <string>
#include <vector>

namespace mireo::MusicTheory
{

/** A chord written in numerals: a root numeral and a chord type ("V:7"). */
class NumeralChord
{
public:
    NumeralChord(const Numeral& root, const ChordType& type);

    Numeral getRoot() const;
    const ChordType& getChordType() const;

    /** Numeral name, ":" and shorthand: "IV:maj", "VIIb:maj", "VII:hdim7". */
    std::string getName() const;

    int getNumNumerals() const;

    /** Root plus interval index of the type, in numeral arithmetic. Throws
        OutOfRangeException ("iIndex") outside 0..getNumNumerals() - 1. */
    Numeral getNumeral(int index) const;
    std::vector<Numeral> getNumerals() const;

    bool contains(const Numeral& numeral) const;

    /** Same root and the same interval set. */
    bool operator==(const NumeralChord& other) const;
    bool operator!=(const NumeralChord& other) const;

private:
    Numeral root;
    ChordType type;
};

} // namespace mireo::MusicTheory
