/*
 * Turns pitch-class numbers 0..11 into the names a musician reads in a key: the tonic as key
 * signatures spell it, chord roots respelled from the engine's sharp-only labels, and Roman
 * numerals. tonicName feeds keyOf, which builds a music-theory Key. spellPitchClass maps a note's
 * distance above the tonic to a numeral with numeralAbove, adds that numeral's interval to the key
 * root, and falls back to plain sharp or flat names for awkward results. numeral() joins four
 * pieces in order: accidentalOf, romanOf, qualityOf and figuresOf. Each public entry checks the
 * tonic's range first and returns "" or its input unchanged.
 */
#include "chord_engine/KeySpelling.h"

#include "music_theory/Interval.h"
#include "music_theory/Key.h"
#include "music_theory/KeyType.h"
#include "music_theory/Numeral.h"
#include "music_theory/PitchClass.h"

namespace mt = mireo::MusicTheory;

namespace
{
bool isPitchClass(int value)
{
    return value >= 0 && value < 12;
}

int wrap12(int value)
{
    // C++ % keeps the dividend's sign, so -3 % 12 is -3. Adding 12 and taking % again gives 9,
    // which puts any int into 0..11.
    return ((value % 12) + 12) % 12;
}

mt::Key keyOf(int tonic, bool minor)
{
    // Callers must pass a tonic in 0..11, because tonicName gives "" for anything else.
    return mt::Key(mt::PitchClass(KeySpelling::tonicName(tonic, minor)),
                   minor ? mt::KeyType::minor : mt::KeyType::major);
}

// The numeral of a root the given semitones above the tonic; the same letters serve both
// modes (E in C minor is III, a raised degree, Eb in C major is bIII).
mt::Numeral numeralAbove(int semitones)
{
    // Indexed by semitones above the tonic; for example 3 gives IIIFlat, 4 gives III and 6 gives
    // IVSharp.
    static const mt::Numeral* const numerals[12] = { &mt::Numeral::I,       &mt::Numeral::IIFlat,  &mt::Numeral::II,
                                                     &mt::Numeral::IIIFlat, &mt::Numeral::III,     &mt::Numeral::IV,
                                                     &mt::Numeral::IVSharp, &mt::Numeral::V,       &mt::Numeral::VIFlat,
                                                     &mt::Numeral::VI,      &mt::Numeral::VIIFlat, &mt::Numeral::VII };
    // The wrap lets callers pass negative differences such as pitchClass - tonic = -5, which reads
    // as 7, the V.
    return *numerals[wrap12(semitones)];
}

// The accidental a numeral carries against the key's own scale (natural minor in minor
// keys, except the leading tone, which the harmonic minor's V and vii° use unmarked).
std::string accidentalOf(int semitones, bool minor)
{
    static const int majorScale[7] = { 0, 2, 4, 5, 7, 9, 11 };
    static const int minorScale[7] = { 0, 2, 3, 5, 7, 8, 10 };
    // Scale tables are indexed by degree - 1 (0..6); the wrapped semitone value s is compared with
    // the table entry for its numeral's degree.
    const int s = wrap12(semitones);
    // As a number: degree arithmetic on the ScaleDegree itself wraps (I - 1 is VII).
    const int degree = static_cast<int>(numeralAbove(s).getDegree()) - 1;
    // Major, s = 3: IIIFlat has degree 3, majorScale[2] is 4, so the difference is -1 and gives
    // "b". Minor, s = 9: VI has degree 6, minorScale[5] is 8, so the difference is +1 and gives
    // "#".
    int difference = s - (minor ? minorScale : majorScale)[degree];
    // Minor, s = 11 would give VII against 10, which is +1. It is forced to 0 so the leading tone
    // carries no sign.
    if (minor && s == 11)
        difference = 0;
    // A difference of 0 builds a string of zero 'b's, so a diatonic root gets no prefix.
    return difference > 0 ? std::string(difference, '#') : std::string(-difference, 'b');
}

const char* romanOf(int degree, bool upper)
{
    static const char* const upperNames[7] = { "I", "II", "III", "IV", "V", "VI", "VII" };
    static const char* const lowerNames[7] = { "i", "ii", "iii", "iv", "v", "vi", "vii" };
    // degree must be 1..7; it comes from a numeral's getDegree.
    return (upper ? upperNames : lowerNames)[degree - 1];
}

bool hasMajorThird(LumoGlobals::ChordType type)
{
    // Decides the numeral's case: only these five types print upper case. Minor, diminished,
    // half-diminished, diminished seventh and minor sixth all print lower case.
    switch (type)
    {
        case LumoGlobals::kChordTypeMajor:
        case LumoGlobals::kChordTypeAugmented:
        case LumoGlobals::kChordTypeMajorSeventh:
        case LumoGlobals::kChordTypeSeventh:
        case LumoGlobals::kChordTypeMajorSixth: return true;
        default: return false;
    }
}

bool isSeventh(LumoGlobals::ChordType type)
{
    // Sixth chords are not counted here; figuresOf gives them their own figures.
    switch (type)
    {
        case LumoGlobals::kChordTypeMajorSeventh:
        case LumoGlobals::kChordTypeMinorSeventh:
        case LumoGlobals::kChordTypeSeventh:
        case LumoGlobals::kChordTypeDiminishedSeventh:
        case LumoGlobals::kChordTypeHalfDiminishedSeventh: return true;
        default: return false;
    }
}

// The quality sign in root position and the one that stays before an inversion's figures.
std::string qualityOf(LumoGlobals::ChordType type, bool inverted)
{
    // An inverted seventh drops its 7 because the figures supply it. G7 over F gives "" + "42"
    // (V42), and Cmaj7 over E gives "maj" + "65". The diminished triad, augmented triad and sixth
    // chords keep the same sign in every position.
    switch (type)
    {
        case LumoGlobals::kChordTypeDiminished: return "°";
        case LumoGlobals::kChordTypeAugmented: return "+";
        case LumoGlobals::kChordTypeMajorSeventh: return inverted ? "maj" : "maj7";
        case LumoGlobals::kChordTypeMinorSeventh:
        case LumoGlobals::kChordTypeSeventh: return inverted ? "" : "7";
        case LumoGlobals::kChordTypeDiminishedSeventh: return inverted ? "°" : "°7";
        case LumoGlobals::kChordTypeHalfDiminishedSeventh: return inverted ? "ø" : "ø7";
        case LumoGlobals::kChordTypeMajorSixth:
        case LumoGlobals::kChordTypeMinorSixth: return "add6";
        default: return "";
    }
}

// Figured-bass figures of an inversion, from the bass's distance above the root.
std::string figuresOf(LumoGlobals::ChordType type, int bassAboveRoot)
{
    // The distance is wrapped, so a bass below the root in pitch number still counts upward. For
    // example, bass 2 under root 11 gives 3.
    const int b = wrap12(bassAboveRoot);
    // A bass on the root means root position, so no figures are added.
    if (b == 0)
        return "";
    if (isSeventh(type))
    {
        // 3 or 4 semitones puts the third in the bass. 6 to 8 covers the diminished, perfect and
        // augmented fifth. Any other distance, such as the seventh at 10 or 11, falls through to
        // 42.
        if (b == 3 || b == 4)
            return "65";
        if (b == 6 || b == 7 || b == 8)
            return "43";
        return "42";
    }
    // Sixth chords show the bass as a raw semitone count, so a bass 9 semitones above the root
    // gives "/9".
    if (type == LumoGlobals::kChordTypeMajorSixth || type == LumoGlobals::kChordTypeMinorSixth)
        return "/" + std::to_string(b);
    // A triad with its third in the bass is a 6. Every other non-root bass, the fifth included,
    // gives 64.
    if (b == 3 || b == 4)
        return "6";
    return "64";
}
}

std::string KeySpelling::tonicName(int tonic, bool minor)
{
    // Indexed by tonic. The two tables differ only where major and minor signatures choose
    // differently, for example 1 gives Db major but C# minor.
    static const char* const majorTonics[12] = { "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    static const char* const minorTonics[12] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    // The range check must come before indexing the 12-entry tables.
    if (! isPitchClass(tonic))
        return "";
    return (minor ? minorTonics : majorTonics)[tonic];
}

std::string KeySpelling::keyName(int tonic, bool minor)
{
    // Checked again here so an invalid tonic yields "" rather than " minor".
    if (! isPitchClass(tonic))
        return "";
    return tonicName(tonic, minor) + (minor ? " minor" : " major");
}

std::string KeySpelling::keyLabel(int tonic, bool minor)
{
    // Checked again here for the same reason as keyName: an invalid tonic yields "" rather than
    // ":min".
    if (! isPitchClass(tonic))
        return "";
    return tonicName(tonic, minor) + (minor ? ":min" : ":maj");
}

std::string KeySpelling::spellPitchClass(int pitchClass, int tonic, bool minor)
{
    static const char* const sharpNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const char* const flatNames[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    if (! isPitchClass(pitchClass))
        return "";
    // With no usable key there is nothing to spell against, so the plain sharp name is returned.
    if (! isPitchClass(tonic))
        return sharpNames[pitchClass];
    const auto key = keyOf(tonic, minor);
    const auto numeral = numeralAbove(pitchClass - tonic);
    // Adding the numeral's interval to the key root makes the letter follow the scale degree. That
    // is how pitch class 10 reads Bb in F major rather than A#.
    const auto spelled = key.getRoot() + (mt::Interval) numeral;
    // A chromatic degree that lands on a double accidental or on Cb, Fb, E#, B# in a key
    // without such notes reads better as the plain note with the key's kind of accidental.
    const bool inScale = key.getPitchClassAt(numeral.getDegree()) == spelled;
    // A modifier beyond ±1 means a double sharp or double flat.
    const int modifier = spelled.getModifier();
    const auto name = spelled.getName();
    // The fallback picks the flat table when the key root is flat-spelled or the rejected name
    // holds a 'b'. So Cb or a double flat turns into a flat name, while E# or B# in a sharp key
    // turns into a sharp name.
    if (modifier < -1 || modifier > 1 || (! inScale && (name == "Cb" || name == "Fb" || name == "E#" || name == "B#")))
        return key.getRoot().getModifier() < 0 || name.find('b') != std::string::npos ? flatNames[pitchClass]
                                                                                      : sharpNames[pitchClass];
    return name;
}

std::string KeySpelling::spellLabel(const std::string& label, int tonic, bool minor)
{
    const auto colon = label.find(':');
    // Labels without a colon, such as "N", pass through untouched, as they do when the tonic is
    // out of range.
    if (colon == std::string::npos || ! isPitchClass(tonic))
        return label;
    int pitchClass = -1;
    try
    {
        // Any failure to read the part before the colon as a pitch class leaves the label as it
        // was.
        pitchClass = mt::PitchClass(label.substr(0, colon)).getChromaIndex();
    }
    catch (...)
    {
        return label;
    }
    // substr(colon) keeps the colon and everything after it, so "A#:maj/3" in F major becomes "Bb"
    // + ":maj/3".
    return spellPitchClass(pitchClass, tonic, minor) + label.substr(colon);
}

std::string KeySpelling::numeral(LumoGlobals::PitchClass root, LumoGlobals::ChordType type,
                                 LumoGlobals::PitchClass bass, int tonic, bool minor)
{
    // The root must be a real pitch class and the type must not be the no-chord; otherwise the
    // result is "".
    if (! isPitchClass(tonic) || ! isPitchClass((int) root) || type == LumoGlobals::kChordTypeNone)
        return "";
    const int semitones = wrap12((int) root - tonic);
    const int degree = numeralAbove(semitones).getDegree();
    // A bass that is none or out of range is treated as root position. Example in C major: G7 with
    // bass F gives root 7 (V), a bass offset of 5 - 7 wrapped to 10, quality "" and figures "42",
    // so "V42".
    const int bassAboveRoot = isPitchClass((int) bass) ? wrap12((int) bass - (int) root) : 0;
    return accidentalOf(semitones, minor) + romanOf(degree, hasMajorThird(type)) + qualityOf(type, bassAboveRoot != 0)
           + figuresOf(type, bassAboveRoot);
}

std::string KeySpelling::numeral(const LumoGlobals::Chord& chord, int tonic, bool minor)
{
    // The no-chord returns "" here before its parts are read.
    if (chord.GetChordType() == LumoGlobals::kChordTypeNone)
        return "";
    return numeral(chord.GetRootPitch(), chord.GetChordType(), chord.GetBassPitch(), tonic, minor);
}
