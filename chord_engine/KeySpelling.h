#pragma once

#include "chord_engine/LumoGlobals.h"

#include <string>

// Names a musician reads in a key: the tonic and the chord roots spelled with the key's
// accidentals (Bb in F major, A# in F# major) and chords as Roman numerals on the key's
// degrees. The engine's own labels spell every root with sharps; these names sit beside
// them. Tonic 0 = C .. 11 = B; pitch classes as chroma indexes. Stateless; any thread.
class KeySpelling
{
public:
    // The tonic as key signatures write it: Db, not C#, for the major key of five flats;
    // F# major and Eb minor take the signature with fewer accidentals (F# on a tie).
    static std::string tonicName(int tonic, bool minor);
    // "F major", "C# minor"; "" for a tonic outside 0..11.
    static std::string keyName(int tonic, bool minor);
    // "F:maj", "C#:min" (the scoring tools' key syntax); "" for a tonic outside 0..11.
    static std::string keyLabel(int tonic, bool minor);

    // A pitch class spelled in the key: diatonic notes with the key's letters, others as the
    // chromatic degrees of common practice (bII, bIII, #IV, bVI, bVII in major; bII, III,
    // #IV, VI, VII in minor). "" outside 0..11.
    static std::string spellPitchClass(int pitchClass, int tonic, bool minor);
    // The engine's chord label with its root respelled: "A#:maj/3" in F major is
    // "Bb:maj/3". "N", labels without a root and a tonic outside 0..11 stay as they are.
    static std::string spellLabel(const std::string& label, int tonic, bool minor);

    // The Roman numeral of a chord in the key: upper case for a major third, lower case for a
    // minor one, ° diminished, ø half-diminished, + augmented, 7 and maj7 sevenths, add6
    // sixths, an accidental before a root off the key's scale (bVII in major; in minor the
    // leading tone is the harmonic minor's own VII). An inverted triad carries 6 or 64,
    // a seventh chord 65, 43 or 42. "" for the no-chord or a tonic outside 0..11.
    static std::string numeral(LumoGlobals::PitchClass root, LumoGlobals::ChordType type, LumoGlobals::PitchClass bass,
                               int tonic, bool minor);
    static std::string numeral(const LumoGlobals::Chord& chord, int tonic, bool minor);
};
