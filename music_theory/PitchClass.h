#pragma once

#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/Interval.h"

#include <string>

namespace mireo::MusicTheory
{

/** A spelled pitch class: a letter and its accidentals (-1 per flat, +1 per sharp).
    C# and Db are different pitch classes with the same chroma index: equality compares
    spelling, isEnharmonicEquivalentOf() compares sound. */
class PitchClass
{
public:
    /** The letter none with no accidentals. */
    PitchClass();

    /** Any modifier is accepted. */
    PitchClass(const AlphabeticPitchClass& letter, int modifier);

    /** Parses names as getName() writes them: a letter in either case, then only 'b's or
        only '#'s ("Bb", "c#", "Fbb"). "" gives none. Anything else throws
        InvalidArgumentException ("name"). */
    explicit PitchClass(const std::string& name);

    virtual ~PitchClass() = default;

    /** The letter followed by the accidentals written out: "F#", "Bbb", "E"; "none". */
    std::string getName() const;

    AlphabeticPitchClass getAlphabeticPitchClass() const;
    int getModifier() const;

    /** Semitones above C, 0..11: B# gives 0, Cb gives 11. */
    int getChromaIndex() const;

    bool isEnharmonicEquivalentOf(const PitchClass& other) const;

    /** Spells the interval onto this pitch class: the letter moves by the interval number,
        the accidentals follow (E + major third is G#, not Ab). Throws
        InvalidOperationException on none. */
    PitchClass operator+(const Interval& interval) const;
    PitchClass operator-(const Interval& interval) const;

    /** The ascending interval from other up to this pitch class, within one octave:
        G - C is a perfect fifth, C - E a minor sixth. */
    Interval operator-(const PitchClass& other) const;

    /** Compares spelling: C# != Db. */
    bool operator==(const PitchClass& other) const;
    bool operator!=(const PitchClass& other) const;

    static const PitchClass none, CDoubleFlat, CFlat, C, CSharp, CDoubleSharp, DDoubleFlat, DFlat, D, DSharp,
        DDoubleSharp, EDoubleFlat, EFlat, E, ESharp, EDoubleSharp, FDoubleFlat, FFlat, F, FSharp, FDoubleSharp,
        GDoubleFlat, GFlat, G, GSharp, GDoubleSharp, ADoubleFlat, AFlat, A, ASharp, ADoubleSharp, BDoubleFlat, BFlat, B,
        BSharp, BDoubleSharp;

private:
    AlphabeticPitchClass letter;
    int modifier;
};

} // namespace mireo::MusicTheory
