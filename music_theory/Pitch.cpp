/*
 * Combines a spelled pitch class with an octave and derives the MIDI number, frequency and staff
 * position from the pair. Transposition spells the class through PitchClass and takes the octave
 * from the absolute staff position, not from semitones, so B#3 plus a unison stays in octave 3
 * even though its MIDI number is 60. Every result passes through the constructor's octave check.
 */
#include "music_theory/Pitch.h"

#include "music_theory/InvalidArgumentException.h"
#include "music_theory/ScaleDegree.h"

#include <cmath>

namespace mireo::MusicTheory
{

namespace
{
// Rounds the quotient toward negative infinity, while C++ division rounds toward zero. For
// example, -1 / 7 gives 0 with remainder -1; the signs differ, so the result is -1.
int floorDivide(int numerator, int denominator)
{
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}
}

Pitch::Pitch() : octave(0) {}

Pitch::Pitch(const PitchClass& pitchClassToUse, int octaveToUse) : pitchClass(pitchClassToUse), octave(octaveToUse)
{
    if (octave < -1)
        throw InvalidArgumentException("iOctave", "'iOctave' is smaller than -1");
}

std::string Pitch::getName() const
{
    return pitchClass.getName() + std::to_string(octave);
}

PitchClass Pitch::getPitchClass() const
{
    return pitchClass;
}
int Pitch::getOctave() const
{
    return octave;
}

int Pitch::getMIDINumber() const
{
    // For C4 this is 0 + 48 + 0 + 12 = 60. The extra 12 puts octave -1 at MIDI 0.
    return pitchClass.getAlphabeticPitchClass().getChromaIndex() + 12 * octave + pitchClass.getModifier() + 12;
}

float Pitch::getFrequencyInHz(float referenceA4) const
{
    // MIDI 69 is A4, so A5 (81) gives twice the reference.
    return referenceA4 * std::pow(2.0f, static_cast<float>(getMIDINumber() - 69) / 12.0f);
}

Frequency Pitch::getFrequency(Frequency referenceA4) const
{
    return Frequency(referenceA4.inHz() * std::pow(2.0, static_cast<double>(getMIDINumber() - 69) / 12.0));
}

bool Pitch::isEnharmonicEquivalentOf(const Pitch& other) const
{
    return getMIDINumber() == other.getMIDINumber();
}

int Pitch::getAbsoluteStaffPosition() const
{
    return ScaleDegree::iNumDegreesPerOctave * octave
           + pitchClass.getAlphabeticPitchClass().getNumStaffPositionsAboveC();
}

Pitch Pitch::operator+(const Interval& interval) const
{
    const int targetStaffPosition = getAbsoluteStaffPosition() + interval.getNumber().getDifferenceInStaffPositions();
    // E4 sits at 7 x 4 + 2 = 30. A target of 35 floor-divides to octave 5.
    return Pitch(pitchClass + interval, floorDivide(targetStaffPosition, ScaleDegree::iNumDegreesPerOctave));
}

Pitch Pitch::operator-(const Interval& interval) const
{
    return *this + (-interval);
}

Interval Pitch::operator-(const Pitch& other) const
{
    return { Interval::Number::fromDifferenceInStaffPositions(getAbsoluteStaffPosition()
                                                              - other.getAbsoluteStaffPosition()),
             getMIDINumber() - other.getMIDINumber() };
}

bool Pitch::operator==(const Pitch& other) const
{
    return pitchClass == other.pitchClass && octave == other.octave;
}

bool Pitch::operator!=(const Pitch& other) const
{
    return ! (*this == other);
}

} // namespace mireo::MusicTheory
