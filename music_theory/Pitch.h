#pragma once

#include "music_theory/Frequency.h"
#include "music_theory/Interval.h"
#include "music_theory/PitchClass.h"

#include <string>

namespace mireo::MusicTheory
{

/** A spelled pitch class in an octave of scientific pitch notation: C4 is middle C,
    MIDI note 60. The octave is at least -1. */
class Pitch
{
public:
    /** PitchClass::none in octave 0. */
    Pitch();

    /** Throws InvalidArgumentException ("iOctave") when octave < -1. */
    Pitch(const PitchClass& pitchClass, int octave);

    virtual ~Pitch() = default;

    /** Pitch class name and octave: "C4", "Bb3", "F#-1". */
    std::string getName() const;

    PitchClass getPitchClass() const;
    int getOctave() const;

    /** Counts accidentals without wrapping into the octave: B#3 is 60, Cb4 is 59. */
    int getMIDINumber() const;

    /** Equal temperament, single precision. */
    float getFrequencyInHz(float referenceA4) const;

    /** Equal temperament, double precision. */
    Frequency getFrequency(Frequency referenceA4) const;

    /** Same MIDI number: B#3 and C4 are equivalent. */
    bool isEnharmonicEquivalentOf(const Pitch& other) const;

    /** 7 x octave + the letter's staff positions above C. */
    int getAbsoluteStaffPosition() const;

    /** E4 + minor sixth is C5. Throws InvalidArgumentException ("iOctave") when the result
        would lie below octave -1. */
    Pitch operator+(const Interval& interval) const;
    Pitch operator-(const Interval& interval) const;

    /** The interval from other to this pitch, not reduced to an octave: C4 - C5 is (-8, -12). */
    Interval operator-(const Pitch& other) const;

    /** Compares spelling and octave. */
    bool operator==(const Pitch& other) const;
    bool operator!=(const Pitch& other) const;

private:
    PitchClass pitchClass;
    int octave;
};

} // namespace mireo::MusicTheory
