/*
 * Builds chords inside a seven-numeral mode by walking its degrees in steps of two, wrapping past
 * VII, and measuring each tone from the chord root within one octave. The resulting interval list
 * is looked up in the AllChordTypes catalogue. Triads, tetrads and the tension filter therefore
 * all depend on that catalogue.
 */
#include "music_theory/Mode.h"

#include "music_theory/AllChordTypes.h"
#include "music_theory/InvalidArgumentException.h"
#include "music_theory/Wrapping.h"

namespace mireo::MusicTheory
{

namespace
{
// The interval from the chord root up to a numeral of the mode, within one octave.
Interval intervalAboveRoot(const Numeral& root, const Numeral& numeral)
{
    return (numeral - root).mappedToBaseOctave();
}
}

Mode::Mode(const std::string& shorthandToUse, const Numeral& first, const Numeral& second, const Numeral& third,
           const Numeral& fourth, const Numeral& fifth, const Numeral& sixth, const Numeral& seventh)
    : Scale(shorthandToUse, { first, second, third, fourth, fifth, sixth, seventh })
{
    // Degrees must come in as I..VII in order, which lets getNumeralAt index by degree minus one.
    for (int index = 0; index < ScaleDegree::iNumDegreesPerOctave; ++index)
        if (static_cast<int>(getNumerals()[static_cast<size_t>(index)].getDegree()) != index + 1)
            throw InvalidArgumentException();
}

Numeral Mode::getRoot() const
{
    return getNumeralAt(ScaleDegree(1));
}

Numeral Mode::getNumeralAt(const ScaleDegree& degree) const
{
    return getNumeralAtIndex(static_cast<int>(degree) - 1);
}

ChordType Mode::getChordTypeAt(const ScaleDegree& degree, int numTones) const
{
    const auto root = getNumeralAt(degree);
    std::vector<Interval> intervals;

    for (int tone = 0; tone < numTones; ++tone)
    {
        // On degree V with four tones this visits 5, 7, 9 and 11, wrapped to V, VII, II and IV. In
        // ionian those give a unison, major third, perfect fifth and minor seventh above V.
        const ScaleDegree toneDegree(wrap(static_cast<int>(degree) + 2 * tone, 1, ScaleDegree::iNumDegreesPerOctave));
        intervals.push_back(intervalAboveRoot(root, getNumeralAt(toneDegree)));
    }

    if (const auto* type = AllChordTypes::findChordType(intervals))
        return *type;

    throw InvalidArgumentException();
}

NumeralChord Mode::getTriadAt(const ScaleDegree& degree) const
{
    return { getNumeralAt(degree), getChordTypeAt(degree, 3) };
}

NumeralChord Mode::getTetradAt(const ScaleDegree& degree) const
{
    return { getNumeralAt(degree), getChordTypeAt(degree, 4) };
}

std::vector<Interval> Mode::getTensions(const ScaleDegree& degree) const
{
    const auto triad = getTriadAt(degree);
    const auto root = triad.getRoot();
    std::vector<Interval> tensions;

    for (int tension : { 9, 11, 13 })
    {
        const auto candidate = getNumeralAt(
            ScaleDegree(wrap(static_cast<int>(degree) + tension - 1, 1, ScaleDegree::iNumDegreesPerOctave)));

        // Measured upwards around the octave, so that C over the B of a G triad counts too.
        bool isAvoidNote = false;

        for (const auto& chordTone : triad.getNumerals())
            if (chordTone.getIntervalToNumeralAbove(candidate) == Interval::minorSecond)
                isAvoidNote = true;

        if (! isAvoidNote)
            tensions.push_back(intervalAboveRoot(root, candidate) + Interval::octave);
    }

    return tensions;
}

} // namespace mireo::MusicTheory
