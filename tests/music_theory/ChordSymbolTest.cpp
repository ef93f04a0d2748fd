/*
 * Tests ChordSymbol: parsing labels of the form root:type/bass-degree, transposing them, and
 * naming them in musician or Harte style with sharps or flats at four lengths. It also covers
 * counting the accidentals of a chord's tones and choosing one spelling for a whole song or key.
 * Tables pair each label, transposition and spelling with the names expected.
 */
#include "music_theory/ChordSymbol.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using Style = ChordSymbol::Style;
using Accidentals = ChordSymbol::Accidentals;
using Length = ChordSymbol::Length;

namespace
{
// A label, the semitones to transpose it by and the spelling to use, with the expected musician
// and Harte names.
struct NameCase
{
    const char* label;
    int semitones;
    Accidentals accidentals;
    const char* musician;
    const char* harte;
};

// How lead sheets write each type, with both spellings and after transposition.
const NameCase nameCases[] = {
    { "C:maj", 0, Accidentals::flats, "C", "C:maj" },
    { "A:min7", 0, Accidentals::sharps, "Am7", "A:min7" },
    { "F#:hdim7", 0, Accidentals::sharps, "F#m7b5", "F#:hdim7" },
    { "F#:hdim7", 0, Accidentals::flats, "Gbm7b5", "Gb:hdim7" },
    { "C:maj/3", 0, Accidentals::sharps, "C/E", "C:maj/3" },
    { "A:min/b3", 0, Accidentals::sharps, "Am/C", "A:min/b3" },
    { "G:7/b7", 0, Accidentals::flats, "G7/F", "G:7/b7" },
    { "D:maj/5", 1, Accidentals::flats, "Eb/Bb", "Eb:maj/5" },
    // The bass is spelled from the chord's root: the third of D is F#, whatever the song.
    { "D:maj/3", 0, Accidentals::flats, "D/F#", "D:maj/3" },
    { "Eb:min/b3", 0, Accidentals::flats, "Ebm/Gb", "Eb:min/b3" },
    { "D#:min/b3", 0, Accidentals::sharps, "D#m/F#", "D#:min/b3" },
    { "A#:7", 0, Accidentals::flats, "Bb7", "Bb:7" },
    { "Bb:7", 0, Accidentals::sharps, "A#7", "A#:7" },
    { "E:min7", 2, Accidentals::sharps, "F#m7", "F#:min7" },
    { "E:min7", 2, Accidentals::flats, "Gbm7", "Gb:min7" },
    { "B:dim", 1, Accidentals::flats, "Cdim", "C:dim" },
    { "C:dim7", -1, Accidentals::sharps, "Bdim7", "B:dim7" },
    { "G:aug", 0, Accidentals::flats, "Gaug", "G:aug" },
    { "D:sus4", 0, Accidentals::flats, "Dsus4", "D:sus4" },
    { "D:sus2", 0, Accidentals::flats, "Dsus2", "D:sus2" },
    { "F:maj7", 0, Accidentals::flats, "Fmaj7", "F:maj7" },
    { "F:maj6", 0, Accidentals::flats, "F6", "F:maj6" },
    { "C:min6", 0, Accidentals::flats, "Cm6", "C:min6" },
    { "C:9", 0, Accidentals::flats, "C9", "C:9" },
    { "C:min9", 0, Accidentals::flats, "Cm9", "C:min9" },
    { "E:5", 0, Accidentals::flats, "E5", "E:5" },
    { "C:weird", 0, Accidentals::flats, "Cweird", "C:weird" },
    { "N", 3, Accidentals::flats, "N.C.", "N" },
    { "X", 0, Accidentals::sharps, "N.C.", "N" },
    { "H:maj", 0, Accidentals::sharps, "N.C.", "N" },
};

TEST(ChordSymbol, NamesInBothStylesFollowSpellingAndTransposition)
{
    for (const auto& c : nameCases)
    {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.semitones));
        // Transposition comes before naming: E:min7 up 2 is F#m7 with sharps and Gbm7 with flats,
        // and B:dim up 1 is Cdim. N, X and the unreadable root H all give N.C. in musician style
        // and N in Harte style.
        const auto symbol = ChordSymbol::parse(c.label).transposed(c.semitones);
        // Musician style writes min as m, hdim7 as m7b5 and maj6 as 6, and turns the bass degree
        // into a note, so G:7/b7 becomes G7/F; an unknown type such as weird passes through
        // unchanged.
        EXPECT_EQ(symbol.name(Style::musician, c.accidentals), c.musician);
        EXPECT_EQ(symbol.name(Style::harte, c.accidentals), c.harte);
    }
}

// Expected musician names at each Length, from the full name down to the root alone.
struct ShortCase
{
    const char* label;
    const char* full;
    const char* noBass;
    const char* triad;
    const char* rootOnly;
};

const ShortCase shortCases[] = {
    { "A:min7/b7", "Am7/G", "Am7", "Am", "A" },  { "F#:hdim7", "F#m7b5", "F#m7b5", "F#dim", "F#" },
    { "C:maj/3", "C/E", "C", "C", "C" },         { "G:7", "G7", "G7", "G", "G" },
    { "D:sus4", "Dsus4", "Dsus4", "Dsus", "D" }, { "C#:min9", "C#m9", "C#m9", "C#m", "C#" },
    { "N", "N.C.", "N.C.", "N.C.", "N.C." },
};

TEST(ChordSymbol, ShortensStepByStepToTheRoot)
{
    for (const auto& c : shortCases)
    {
        SCOPED_TRACE(c.label);
        const auto symbol = ChordSymbol::parse(c.label);
        // Each shorter length drops more: noBass drops the slash bass, triad reduces the type
        // (min7 to m, hdim7 to dim, sus4 to sus, 7 to plain major), and rootOnly keeps only the
        // root; N gives N.C. at every length.
        EXPECT_EQ(symbol.name(Style::musician, Accidentals::sharps, Length::full), c.full);
        EXPECT_EQ(symbol.name(Style::musician, Accidentals::sharps, Length::noBass), c.noBass);
        EXPECT_EQ(symbol.name(Style::musician, Accidentals::sharps, Length::triad), c.triad);
        EXPECT_EQ(symbol.name(Style::musician, Accidentals::sharps, Length::rootOnly), c.rootOnly);
    }
    // In Harte style the triad of min7 is min, and sus2 becomes sus4.
    EXPECT_EQ(ChordSymbol::parse("A:min7/b7").name(Style::harte, Accidentals::sharps, Length::triad), "A:min");
    EXPECT_EQ(ChordSymbol::parse("D:sus2").name(Style::harte, Accidentals::sharps, Length::triad), "D:sus4");
}

TEST(ChordSymbol, ReadsRootTypeAndBass)
{
    const auto symbol = ChordSymbol::parse("G:7/b7");
    EXPECT_TRUE(symbol.isChord());
    // Chroma counts semitones above C: G is 7, Cb wraps to 11, and G's b7 bass is F, 5. A chord
    // with no bass reports its root's chroma; N reports -1.
    EXPECT_EQ(symbol.getRootChroma(), 7);
    EXPECT_EQ(symbol.getType(), "7");
    EXPECT_EQ(symbol.getBassChroma(), 5);
    EXPECT_EQ(ChordSymbol::parse("Cb:maj").getRootChroma(), 11);
    EXPECT_EQ(ChordSymbol::parse("C:maj").getBassChroma(), 0);
    // A root alone defaults to the maj type.
    EXPECT_EQ(ChordSymbol::parse("E").getType(), "maj");
    EXPECT_FALSE(ChordSymbol::parse("N").isChord());
    EXPECT_EQ(ChordSymbol::parse("N").getBassChroma(), -1);
    EXPECT_FALSE(ChordSymbol::parse("").isChord());
    // An unreadable bass degree leaves the chord in root position.
    EXPECT_EQ(ChordSymbol::parse("C:maj/x").getBassChroma(), 0);
}

TEST(ChordSymbol, CountsTheAccidentalsOfEveryTone)
{
    EXPECT_EQ(ChordSymbol::parse("A#:7").countAccidentals(Accidentals::flats), 2);  // Bb D F Ab
    EXPECT_EQ(ChordSymbol::parse("A#:7").countAccidentals(Accidentals::sharps), 5); // A# C## E# G#
    // C#:min is C# E G#, two sharps; spelled with flats it is Db Fb Ab, three.
    EXPECT_EQ(ChordSymbol::parse("C#:min").countAccidentals(Accidentals::sharps), 2);
    EXPECT_EQ(ChordSymbol::parse("C#:min").countAccidentals(Accidentals::flats), 3);
    EXPECT_EQ(ChordSymbol::parse("C:maj").countAccidentals(Accidentals::sharps), 0);
    EXPECT_EQ(ChordSymbol::parse("N").countAccidentals(Accidentals::sharps), 0);
}

// A song's chord labels, its transposition and the spelling expected for the whole song.
struct SongCase
{
    std::vector<std::string> labels;
    int semitones;
    Accidentals expected;
};

TEST(ChordSymbol, OneSpellingPerSongAndTransposition)
{
    const std::vector<std::string> inE { "E:maj", "A:maj", "B:7", "C#:min", "F#:min7", "G#:min" };
    const std::vector<std::string> inEb { "D#:maj", "G#:maj", "A#:7", "C:min", "F:min7", "G:min" };
    const std::vector<std::string> inC { "C:maj", "F:maj", "G:7", "A:min", "E:min" };
    // Each case names the one spelling the whole song should use after transposition; a song with
    // no accidentals either way, like the empty song, gets flats.
    const SongCase cases[] = {
        { inE, 0, Accidentals::sharps },
        { inEb, 0, Accidentals::flats },
        { inE, -1, Accidentals::flats },  // E major down a semitone: Eb major
        { inEb, 1, Accidentals::sharps }, // Eb up a semitone: E major
        { inC, 2, Accidentals::sharps },  // D major, with F#m
        { inC, 3, Accidentals::flats },   // Eb major
        { inC, 0, Accidentals::flats },   // no accidental either way: flats on the tie
        // White roots only, as many accidentals either way: F# and C# are sharps' first, Bb
        // flats' first.
        { { "D:maj", "G:maj", "A:maj", "E:min" }, 0, Accidentals::sharps },
        { { "G:maj", "C:maj", "D:7", "E:min" }, 0, Accidentals::sharps },
        { { "F:maj", "C:7", "D:min", "G:min" }, 0, Accidentals::flats },
        { {}, 0, Accidentals::flats },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.semitones);
        EXPECT_EQ(ChordSymbol::spellingForSong(c.labels, c.semitones), c.expected);
    }
}

TEST(ChordSymbol, KeySignatureDecidesTheSpelling)
{
    struct KeyCase
    {
        int root;
        bool minor;
        int semitones;
        Accidentals expected;
    };
    // The spelling returned when the key itself does not decide.
    const auto tie = Accidentals::sharps;
    const KeyCase cases[] = {
        { 7, false, 0, Accidentals::sharps },  // G major
        { 5, false, 0, Accidentals::flats },   // F major
        { 2, true, 0, Accidentals::flats },    // D minor
        { 4, true, 0, Accidentals::sharps },   // E minor
        { 3, false, 0, Accidentals::flats },   // Eb major
        { 2, false, 1, Accidentals::flats },   // D major up: Eb major
        { 0, false, 0, tie },                  // C major: the chords decide
        { 9, true, 0, tie },                   // A minor
        { 6, false, 0, tie },                  // F#/Gb major
        { 11, false, 0, Accidentals::sharps }, // B major
        { 1, false, 0, Accidentals::flats },   // Db major
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.root) + (c.minor ? "m" : "") + " " + std::to_string(c.semitones));
        // The key is transposed first, so D major up 1 is Eb major and gets flats. G major, E
        // minor and B major give sharps; F major, D minor, Eb and Db major give flats; C major, A
        // minor and F#/Gb major give the tie argument.
        EXPECT_EQ(ChordSymbol::spellingForKey(c.root, c.minor, c.semitones, tie), c.expected);
    }
    // The tie argument is returned as given, here flats for C major.
    EXPECT_EQ(ChordSymbol::spellingForKey(0, false, 0, Accidentals::flats), Accidentals::flats);
}
}
