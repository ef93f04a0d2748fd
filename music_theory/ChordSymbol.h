#pragma once

#include <string>
#include <vector>

namespace mireo::MusicTheory
{

/** A chord label as the analysis writes it ("A:min7", "C:maj/3", "A#:7", "N") read into
    root, type and bass, and written back the way a reader wants it: as a musician writes
    it ("Am7", "C/E", "Bb7") or as Harte label, with sharps or flats, shortened to fit. */
class ChordSymbol
{
public:
    enum class Style
    {
        musician, // Am7, F#m7b5, C/E
        harte     // A:min7, F#:hdim7, C:maj/3
    };

    enum class Accidentals
    {
        sharps,
        flats
    };

    /** Ever shorter forms of one name, for labels that have little room. */
    enum class Length
    {
        full,     // Am7/G
        noBass,   // Am7
        triad,    // Am (the third's quality: m, dim, aug, sus)
        rootOnly, // A
    };

    /** The no-chord. */
    ChordSymbol() = default;

    /** Reads a Harte label. "N", "X" and anything without a readable root give the no-chord;
        an unknown type after a readable root is kept as written. */
    static ChordSymbol parse(const std::string& label);

    bool isChord() const { return root >= 0; }
    /** 0 = C .. 11 = B; -1 for the no-chord. */
    int getRootChroma() const { return root; }
    /** The bass note's chroma; the root's in root position, -1 for the no-chord. */
    int getBassChroma() const;
    /** The Harte shorthand ("maj", "min7"). */
    const std::string& getType() const { return type; }

    /** Moved by `semitones` (any sign); the no-chord stays. */
    ChordSymbol transposed(int semitones) const;

    /** The name in `style` with roots spelled by `accidentals`; the no-chord is
        "N.C." (Harte: "N").
        Harte names keep the bass as a degree, as read. */
    std::string name(Style style, Accidentals accidentals, Length length = Length::full) const;

    /** Accidentals written when every tone of this chord is spelled from a root written with
        `accidentals` (Bb7 = Bb D F Ab: 2; A#7 = A# C## E# G#: 5). */
    int countAccidentals(Accidentals accidentals) const;

    /** One spelling for a whole song, moved by `semitones`: the one that writes fewer
        accidentals over all its chords' tones (each label counted as often as it occurs);
        on a tie the side of the key signatures its black keys belong to (F# sharps, Bb
        flats); flats when that ties too. */
    static Accidentals spellingForSong(const std::vector<std::string>& labels, int semitones);

    /** The spelling of a key's signature, moved by `semitones`: flats for F, Bb, Eb, Ab, Db
        major (D, G, C, F, Bb minor), sharps for G, D, A, E, B major (E, B, F#, C#, G#
        minor); `neither` for C major / A minor and for the six-accidental key (F#/Gb major,
        D#/Eb minor), where the song's chords decide. */
    static Accidentals spellingForKey(int keyRootChroma, bool minor, int semitones, Accidentals neither);

    /** A chroma (any integer, wrapped) as a note name: C, C# or Db, ... */
    static std::string spell(int chroma, Accidentals accidentals);

private:
    std::string bassName(const std::string& rootName) const;
    // Chroma of every tone, the bass included.
    std::vector<int> tones() const;

    int root = -1;
    std::string type;
    std::string bassDegree; // Harte degree of the bass ("3", "b7"); empty in root position
    int bassSemitones = 0;  // the bass above the root
};

} // namespace mireo::MusicTheory
