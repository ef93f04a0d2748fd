#pragma once

#include "music_theory/Numeral.h"

#include <string>
#include <vector>

namespace mireo::MusicTheory
{

/** A scale as a list of numerals above its tonic, strictly ascending in semitones. */
class Scale
{
public:
    /** Throws InvalidArgumentException ("numerals") when a numeral occurs twice or the
        semitone counts do not strictly ascend. An empty list is accepted. */
    Scale(const std::string& shorthand, const std::vector<Numeral>& numerals);
    virtual ~Scale() = default;

    const std::string& getShorthand() const;
    int getNumNumerals() const;

    /** Throws OutOfRangeException ("iIndex") outside 0..getNumNumerals() - 1. */
    Numeral getNumeralAtIndex(int index) const;

    bool contains(const Numeral& numeral) const;

    /** Same numerals (degree and semitones); shorthands are ignored. */
    bool operator==(const Scale& other) const;
    bool operator!=(const Scale& other) const;

protected:
    const std::vector<Numeral>& getNumerals() const;

private:
    std::string shorthand;
    std::vector<Numeral> numerals;
};

} // namespace mireo::MusicTheory
