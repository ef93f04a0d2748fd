// Every named constant of the music-theory library, in one unit so that they are built in
// a fixed order: each group only copies groups defined above it. Registries are filled by
// their own units from the constants' addresses and do not depend on this order.

#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/ChordType.h"
#include "music_theory/ChromaticScale.h"
#include "music_theory/Clef.h"
#include "music_theory/ClefType.h"
#include "music_theory/DiatonicScale.h"
#include "music_theory/Interval.h"
#include "music_theory/KeyType.h"
#include "music_theory/Mode.h"
#include "music_theory/Numeral.h"
#include "music_theory/PentatonicScale.h"
#include "music_theory/PitchClass.h"
#include "music_theory/ScaleDegree.h"

namespace mireo::MusicTheory
{

//==============================================================================
// Interval numbers
const Interval::Number Interval::Number::none(0);
// A number counts the letters spanned, both ends included: unison is 1 and octave is 8. Compound
// numbers continue past 8 rather than restarting.
const Interval::Number Interval::Number::unison(1);
const Interval::Number Interval::Number::second(2);
const Interval::Number Interval::Number::third(3);
const Interval::Number Interval::Number::fourth(4);
const Interval::Number Interval::Number::fifth(5);
const Interval::Number Interval::Number::sixth(6);
const Interval::Number Interval::Number::seventh(7);
const Interval::Number Interval::Number::octave(8);
const Interval::Number Interval::Number::ninth(9);
const Interval::Number Interval::Number::tenth(10);
const Interval::Number Interval::Number::eleventh(11);
const Interval::Number Interval::Number::twelfth(12);
const Interval::Number Interval::Number::thirteenth(13);

//==============================================================================
// Intervals: number and semitones
const Interval Interval::unison(Interval::Number::unison, 0);
const Interval Interval::minorSecond(Interval::Number::second, 1);
const Interval Interval::majorSecond(Interval::Number::second, 2);
const Interval Interval::minorThird(Interval::Number::third, 3);
const Interval Interval::majorThird(Interval::Number::third, 4);
// diminishedFourth shares 4 semitones with majorThird but moves one more letter. E + diminished
// fourth lands on letter A (chroma 9) at chroma 8, so it spells Ab, while E + major third gives
// G#.
const Interval Interval::diminishedFourth(Interval::Number::fourth, 4);
const Interval Interval::perfectFourth(Interval::Number::fourth, 5);
const Interval Interval::augmentedFourth(Interval::Number::fourth, 6);
// augmentedFourth and diminishedFifth both span 6 semitones. From C, the first lands on F (chroma
// 5) and needs +1, giving F#; the second lands on G (chroma 7) and needs -1, giving Gb.
const Interval Interval::diminishedFifth(Interval::Number::fifth, 6);
const Interval Interval::perfectFifth(Interval::Number::fifth, 7);
const Interval Interval::augmentedFifth(Interval::Number::fifth, 8);
const Interval Interval::minorSixth(Interval::Number::sixth, 8);
const Interval Interval::majorSixth(Interval::Number::sixth, 9);
// diminishedSeventh equals majorSixth in semitones (9) but keeps the seventh's letter, which
// ChordType::diminishedSeventh needs to spell its top note.
const Interval Interval::diminishedSeventh(Interval::Number::seventh, 9);
const Interval Interval::minorSeventh(Interval::Number::seventh, 10);
const Interval Interval::majorSeventh(Interval::Number::seventh, 11);
// octave has number 8 and 12 semitones. The compound intervals below add those 12 to a simple
// interval: minorNinth 13 = 12 + 1, perfectEleventh 17 = 12 + 5, majorThirteenth 21 = 12 + 9.
const Interval Interval::octave(Interval::Number::octave, 12);
const Interval Interval::minorNinth(Interval::Number::ninth, 13);
const Interval Interval::majorNinth(Interval::Number::ninth, 14);
const Interval Interval::perfectEleventh(Interval::Number::eleventh, 17);
const Interval Interval::augmentedEleventh(Interval::Number::eleventh, 18);
const Interval Interval::minorThirteenth(Interval::Number::thirteenth, 20);
const Interval Interval::majorThirteenth(Interval::Number::thirteenth, 21);

//==============================================================================
// Letters
const AlphabeticPitchClass AlphabeticPitchClass::none(-1);
// Letters are numbered 0..6 in order from C to B. PitchClass() also builds its letter from -1, so
// default-constructed pitch classes carry the same letter value as AlphabeticPitchClass::none.
const AlphabeticPitchClass AlphabeticPitchClass::C(0);
const AlphabeticPitchClass AlphabeticPitchClass::D(1);
const AlphabeticPitchClass AlphabeticPitchClass::E(2);
const AlphabeticPitchClass AlphabeticPitchClass::F(3);
const AlphabeticPitchClass AlphabeticPitchClass::G(4);
const AlphabeticPitchClass AlphabeticPitchClass::A(5);
const AlphabeticPitchClass AlphabeticPitchClass::B(6);

//==============================================================================
// Spelled pitch classes
const PitchClass PitchClass::none;

// Defines five pitch classes on one letter, with modifiers -2 to +2. Token pasting builds the
// names, so the argument C yields CDoubleFlat, CFlat, C, CSharp and CDoubleSharp. The argument
// must also name an AlphabeticPitchClass constant, since it is used as
// AlphabeticPitchClass::letter.
#define MIREO_PITCH_CLASSES_ON_LETTER(letter)                                                                          \
    const PitchClass PitchClass::letter##DoubleFlat(AlphabeticPitchClass::letter, -2);                                 \
    const PitchClass PitchClass::letter##Flat(AlphabeticPitchClass::letter, -1);                                       \
    const PitchClass PitchClass::letter(AlphabeticPitchClass::letter, 0);                                              \
    const PitchClass PitchClass::letter##Sharp(AlphabeticPitchClass::letter, 1);                                       \
    const PitchClass PitchClass::letter##DoubleSharp(AlphabeticPitchClass::letter, 2);

// Seven invocations give 35 spelled classes. The extremes wrap in getChromaIndex: CDoubleFlat is 0
// - 2, wrapped to 10, and BDoubleSharp is 11 + 2, wrapped to 1.
MIREO_PITCH_CLASSES_ON_LETTER(C)
MIREO_PITCH_CLASSES_ON_LETTER(D)
MIREO_PITCH_CLASSES_ON_LETTER(E)
MIREO_PITCH_CLASSES_ON_LETTER(F)
MIREO_PITCH_CLASSES_ON_LETTER(G)
MIREO_PITCH_CLASSES_ON_LETTER(A)
MIREO_PITCH_CLASSES_ON_LETTER(B)

#undef MIREO_PITCH_CLASSES_ON_LETTER

//==============================================================================
// Chord types, in registry order
const ChordType ChordType::none("N");
// Each chord type lists its intervals from the root, with the root itself as unison. The power
// chord has only two intervals, and none is built from its shorthand alone.
const ChordType ChordType::fifth("5", { Interval::unison, Interval::perfectFifth });
const ChordType ChordType::major("maj", { Interval::unison, Interval::majorThird, Interval::perfectFifth });
const ChordType ChordType::minor("min", { Interval::unison, Interval::minorThird, Interval::perfectFifth });
// diminished takes the diminished fifth rather than the augmented fourth of the same 6 semitones,
// so B's fifth lands on letter F. Here 11 + 6 wraps to 5, which is F's chroma, giving plain F.
const ChordType ChordType::diminished("dim", { Interval::unison, Interval::minorThird, Interval::diminishedFifth });
// augmented takes augmentedFifth rather than minorSixth of the same 8 semitones, so C augmented
// keeps its fifth on letter G and spells it G#.
const ChordType ChordType::augmented("aug", { Interval::unison, Interval::majorThird, Interval::augmentedFifth });
const ChordType ChordType::sus2("sus2", { Interval::unison, Interval::majorSecond, Interval::perfectFifth });
const ChordType ChordType::sus4("sus4", { Interval::unison, Interval::perfectFourth, Interval::perfectFifth });
const ChordType ChordType::majorSeventh("maj7", { Interval::unison, Interval::majorThird, Interval::perfectFifth,
                                                  Interval::majorSeventh });
const ChordType ChordType::minorSeventh("min7", { Interval::unison, Interval::minorThird, Interval::perfectFifth,
                                                  Interval::minorSeventh });
const ChordType ChordType::seventh("7", { Interval::unison, Interval::majorThird, Interval::perfectFifth,
                                          Interval::minorSeventh });
// dim7 needs diminishedSeventh to keep its top on letter B above C. Here 0 + 9 = 9 against B's 11
// gives -2, so the top is Bbb.
const ChordType ChordType::diminishedSeventh("dim7", { Interval::unison, Interval::minorThird,
                                                       Interval::diminishedFifth, Interval::diminishedSeventh });
const ChordType ChordType::halfDiminishedSeventh("hdim7", { Interval::unison, Interval::minorThird,
                                                            Interval::diminishedFifth, Interval::minorSeventh });
const ChordType ChordType::majorSixth("maj6", { Interval::unison, Interval::majorThird, Interval::perfectFifth,
                                                Interval::majorSixth });
// min6 takes the major sixth, as the chord is spelled.
const ChordType ChordType::minorSixth("min6", { Interval::unison, Interval::minorThird, Interval::perfectFifth,
                                                Interval::majorSixth });
// Ninth chords use majorNinth at 14 semitones, so the ninth lies above the sevenths at 10 or 11
// instead of folding down to a second at 2.
const ChordType ChordType::ninth("9", { Interval::unison, Interval::majorThird, Interval::perfectFifth,
                                        Interval::minorSeventh, Interval::majorNinth });
const ChordType ChordType::majorNinth("maj9", { Interval::unison, Interval::majorThird, Interval::perfectFifth,
                                                Interval::majorSeventh, Interval::majorNinth });
const ChordType ChordType::minorNinth("min9", { Interval::unison, Interval::minorThird, Interval::perfectFifth,
                                                Interval::minorSeventh, Interval::majorNinth });

//==============================================================================
// Scale degrees
const ScaleDegree ScaleDegree::I(1);
// Each degree passes ScaleDegree's 1..7 check; any other integer here would throw during static
// initialization.
const ScaleDegree ScaleDegree::II(2);
const ScaleDegree ScaleDegree::III(3);
const ScaleDegree ScaleDegree::IV(4);
const ScaleDegree ScaleDegree::V(5);
const ScaleDegree ScaleDegree::VI(6);
const ScaleDegree ScaleDegree::VII(7);

//==============================================================================
// Numerals: degree and semitones above the tonic
const Numeral Numeral::I(ScaleDegree::I, 0);
const Numeral Numeral::IIFlat(ScaleDegree::II, 1);
const Numeral Numeral::II(ScaleDegree::II, 2);
const Numeral Numeral::IIIFlat(ScaleDegree::III, 3);
const Numeral Numeral::III(ScaleDegree::III, 4);
const Numeral Numeral::IV(ScaleDegree::IV, 5);
const Numeral Numeral::IVSharp(ScaleDegree::IV, 6);
// IVSharp and VFlat both sit 6 semitones above the tonic but on different degrees, so they are
// different numerals. No Scale can hold both, since its semitones must strictly rise.
const Numeral Numeral::VFlat(ScaleDegree::V, 6);
const Numeral Numeral::V(ScaleDegree::V, 7);
const Numeral Numeral::VIFlat(ScaleDegree::VI, 8);
const Numeral Numeral::VI(ScaleDegree::VI, 9);
const Numeral Numeral::VIIFlat(ScaleDegree::VII, 10);
const Numeral Numeral::VII(ScaleDegree::VII, 11);

//==============================================================================
// Modes
const Mode Mode::ionian("ionian", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI,
                        Numeral::VII);
// Each mode alters ionian's numerals at fixed degrees: dorian lowers III and VII, lydian raises
// only IV, and locrian lowers II, III, V, VI and VII. In every list the semitones strictly ascend.
const Mode Mode::dorian("dorian", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::IV, Numeral::V, Numeral::VI,
                        Numeral::VIIFlat);
const Mode Mode::phrygian("phrygian", Numeral::I, Numeral::IIFlat, Numeral::IIIFlat, Numeral::IV, Numeral::V,
                          Numeral::VIFlat, Numeral::VIIFlat);
const Mode Mode::lydian("lydian", Numeral::I, Numeral::II, Numeral::III, Numeral::IVSharp, Numeral::V, Numeral::VI,
                        Numeral::VII);
const Mode Mode::mixolydian("mixolydian", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI,
                            Numeral::VIIFlat);
const Mode Mode::aeolian("aeolian", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::IV, Numeral::V, Numeral::VIFlat,
                         Numeral::VIIFlat);
const Mode Mode::locrian("locrian", Numeral::I, Numeral::IIFlat, Numeral::IIIFlat, Numeral::IV, Numeral::VFlat,
                         Numeral::VIFlat, Numeral::VIIFlat);

//==============================================================================
// Diatonic scales
const DiatonicScale DiatonicScale::major("maj", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V,
                                         Numeral::VI, Numeral::VII);
const DiatonicScale DiatonicScale::aeolicMinor("min", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::IV,
                                               Numeral::V, Numeral::VIFlat, Numeral::VIIFlat);
// harmonicMinor differs from aeolicMinor only by restoring VII. melodicMinor also restores VI,
// leaving IIIFlat as its only change from major.
const DiatonicScale DiatonicScale::harmonicMinor("harmmin", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::IV,
                                                 Numeral::V, Numeral::VIFlat, Numeral::VII);
const DiatonicScale DiatonicScale::melodicMinor("melomin", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::IV,
                                                Numeral::V, Numeral::VI, Numeral::VII);

//==============================================================================
// Pentatonic and chromatic scales
const PentatonicScale PentatonicScale::major("pentMaj", Numeral::I, Numeral::II, Numeral::III, Numeral::V, Numeral::VI);
// PentatonicScale checks degrees, not semitones, so minor passes with IIIFlat and VIFlat: their
// degrees are still III and VI, and the semitones 0, 2, 3, 7, 8 rise as Scale requires.
const PentatonicScale PentatonicScale::minor("pentMin", Numeral::I, Numeral::II, Numeral::IIIFlat, Numeral::V,
                                             Numeral::VIFlat);

// The chromatic scale lists each semitone 0..11 once. IVSharp stands for 6, since adding VFlat as
// well would repeat 6 and fail Scale's strict ascent.
const ChromaticScale ChromaticScale::chromatic("chromatic",
                                               { Numeral::I, Numeral::IIFlat, Numeral::II, Numeral::IIIFlat,
                                                 Numeral::III, Numeral::IV, Numeral::IVSharp, Numeral::V,
                                                 Numeral::VIFlat, Numeral::VI, Numeral::VIIFlat, Numeral::VII });

//==============================================================================
// Key types
const KeyType KeyType::major("maj", DiatonicScale::major);
// The minor key type rests on the natural minor; neither key type here uses the harmonic or
// melodic form.
const KeyType KeyType::minor("min", DiatonicScale::aeolicMinor);

//==============================================================================
// Clef types and clefs: reference pitch, then the staff line that carries it
const ClefType ClefType::G(Pitch(PitchClass::G, 4));
// Reference pitches go through Pitch's constructor, whose octave check accepts 4 and 3. G4, C4 and
// F3 sit at MIDI 67, 60 and 53.
const ClefType ClefType::C(Pitch(PitchClass::C, 4));
const ClefType ClefType::F(Pitch(PitchClass::F, 3));

const Clef Clef::FrenchViolin(ClefType::G, 0);
const Clef Clef::Treble(ClefType::G, 1);
const Clef Clef::Soprano(ClefType::C, 0);
const Clef Clef::MezzoSoprano(ClefType::C, 1);
const Clef Clef::Alto(ClefType::C, 2);
const Clef Clef::Tenor(ClefType::C, 3);
const Clef Clef::BaritoneC(ClefType::C, 4);
const Clef Clef::BaritoneF(ClefType::F, 2);
const Clef Clef::Bass(ClefType::F, 3);
const Clef Clef::Subbass(ClefType::F, 4);

} // namespace mireo::MusicTheory
