// Every named constant of the music-theory library, in one unit so that they are built in
// a fixed order: each group only copies groups defined above it. Registries are filled by
// their own units from the constants' addresses and do not depend on this order.

#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/ChordType.h"
#include "music_theory/Interval.h"
#include "music_theory/PitchClass.h"
#include "music_theory/ScaleDegree.h"

namespace mireo::MusicTheory
{

//==============================================================================
// Interval numbers
const Interval::Number Interval::Number::none (0);
const Interval::Number Interval::Number::unison (1);
const Interval::Number Interval::Number::second (2);
const Interval::Number Interval::Number::third (3);
const Interval::Number Interval::Number::fourth (4);
const Interval::Number Interval::Number::fifth (5);
const Interval::Number Interval::Number::sixth (6);
const Interval::Number Interval::Number::seventh (7);
const Interval::Number Interval::Number::octave (8);
const Interval::Number Interval::Number::ninth (9);
const Interval::Number Interval::Number::tenth (10);
const Interval::Number Interval::Number::eleventh (11);
const Interval::Number Interval::Number::twelfth (12);
const Interval::Number Interval::Number::thirteenth (13);

//==============================================================================
// Intervals: number and semitones
const Interval Interval::unison            (Interval::Number::unison, 0);
const Interval Interval::minorSecond       (Interval::Number::second, 1);
const Interval Interval::majorSecond       (Interval::Number::second, 2);
const Interval Interval::minorThird        (Interval::Number::third, 3);
const Interval Interval::majorThird        (Interval::Number::third, 4);
const Interval Interval::diminishedFourth  (Interval::Number::fourth, 4);
const Interval Interval::perfectFourth     (Interval::Number::fourth, 5);
const Interval Interval::augmentedFourth   (Interval::Number::fourth, 6);
const Interval Interval::diminishedFifth   (Interval::Number::fifth, 6);
const Interval Interval::perfectFifth      (Interval::Number::fifth, 7);
const Interval Interval::augmentedFifth    (Interval::Number::fifth, 8);
const Interval Interval::minorSixth        (Interval::Number::sixth, 8);
const Interval Interval::majorSixth        (Interval::Number::sixth, 9);
const Interval Interval::diminishedSeventh (Interval::Number::seventh, 9);
const Interval Interval::minorSeventh      (Interval::Number::seventh, 10);
const Interval Interval::majorSeventh      (Interval::Number::seventh, 11);
const Interval Interval::octave            (Interval::Number::octave, 12);
const Interval Interval::minorNinth        (Interval::Number::ninth, 13);
const Interval Interval::majorNinth        (Interval::Number::ninth, 14);
const Interval Interval::perfectEleventh   (Interval::Number::eleventh, 17);
const Interval Interval::augmentedEleventh (Interval::Number::eleventh, 18);
const Interval Interval::minorThirteenth   (Interval::Number::thirteenth, 20);
const Interval Interval::majorThirteenth   (Interval::Number::thirteenth, 21);

//==============================================================================
// Letters
const AlphabeticPitchClass AlphabeticPitchClass::none (-1);
const AlphabeticPitchClass AlphabeticPitchClass::C (0);
const AlphabeticPitchClass AlphabeticPitchClass::D (1);
const AlphabeticPitchClass AlphabeticPitchClass::E (2);
const AlphabeticPitchClass AlphabeticPitchClass::F (3);
const AlphabeticPitchClass AlphabeticPitchClass::G (4);
const AlphabeticPitchClass AlphabeticPitchClass::A (5);
const AlphabeticPitchClass AlphabeticPitchClass::B (6);

//==============================================================================
// Spelled pitch classes
const PitchClass PitchClass::none;

#define MIREO_PITCH_CLASSES_ON_LETTER(letter) \
    const PitchClass PitchClass::letter##DoubleFlat  (AlphabeticPitchClass::letter, -2); \
    const PitchClass PitchClass::letter##Flat        (AlphabeticPitchClass::letter, -1); \
    const PitchClass PitchClass::letter              (AlphabeticPitchClass::letter, 0); \
    const PitchClass PitchClass::letter##Sharp       (AlphabeticPitchClass::letter, 1); \
    const PitchClass PitchClass::letter##DoubleSharp (AlphabeticPitchClass::letter, 2);

MIREO_PITCH_CLASSES_ON_LETTER (C)
MIREO_PITCH_CLASSES_ON_LETTER (D)
MIREO_PITCH_CLASSES_ON_LETTER (E)
MIREO_PITCH_CLASSES_ON_LETTER (F)
MIREO_PITCH_CLASSES_ON_LETTER (G)
MIREO_PITCH_CLASSES_ON_LETTER (A)
MIREO_PITCH_CLASSES_ON_LETTER (B)

#undef MIREO_PITCH_CLASSES_ON_LETTER

//==============================================================================
// Chord types, in registry order
const ChordType ChordType::none ("N");
const ChordType ChordType::fifth ("5", { Interval::unison, Interval::perfectFifth });
const ChordType ChordType::major ("maj", { Interval::unison, Interval::majorThird, Interval::perfectFifth });
const ChordType ChordType::minor ("min", { Interval::unison, Interval::minorThird, Interval::perfectFifth });
const ChordType ChordType::diminished ("dim", { Interval::unison, Interval::minorThird, Interval::diminishedFifth });
const ChordType ChordType::augmented ("aug", { Interval::unison, Interval::majorThird, Interval::augmentedFifth });
const ChordType ChordType::sus2 ("sus2", { Interval::unison, Interval::majorSecond, Interval::perfectFifth });
const ChordType ChordType::sus4 ("sus4", { Interval::unison, Interval::perfectFourth, Interval::perfectFifth });
const ChordType ChordType::majorSeventh ("maj7", { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh });
const ChordType ChordType::minorSeventh ("min7", { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh });
const ChordType ChordType::seventh ("7", { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh });
const ChordType ChordType::diminishedSeventh ("dim7", { Interval::unison, Interval::minorThird, Interval::diminishedFifth, Interval::diminishedSeventh });
const ChordType ChordType::halfDiminishedSeventh ("hdim7", { Interval::unison, Interval::minorThird, Interval::diminishedFifth, Interval::minorSeventh });
const ChordType ChordType::majorSixth ("maj6", { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSixth });
// min6 takes the major sixth, as the chord is spelled.
const ChordType ChordType::minorSixth ("min6", { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::majorSixth });
const ChordType ChordType::ninth ("9", { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth });
const ChordType ChordType::majorNinth ("maj9", { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh, Interval::majorNinth });
const ChordType ChordType::minorNinth ("min9", { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth });

//==============================================================================
// Scale degrees
const ScaleDegree ScaleDegree::I (1);
const ScaleDegree ScaleDegree::II (2);
const ScaleDegree ScaleDegree::III (3);
const ScaleDegree ScaleDegree::IV (4);
const ScaleDegree ScaleDegree::V (5);
const ScaleDegree ScaleDegree::VI (6);
const ScaleDegree ScaleDegree::VII (7);

} // namespace mireo::MusicTheory
