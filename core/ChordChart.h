#pragma once
#include "core/ChordAnalysis.h"
#include "music_theory/ChordSymbol.h"

#include <string>
#include <vector>

// A song's chords by bars, as a musician reads a chart: bars from downbeat to downbeat (a
// bar of 3 beats beside bars of 4), one or two chords per bar, a bar that repeats the one
// before marked as such. One model for the window's chart, the chord sheets and the
// exports, so they show the same bars and the same names.
class ChordChart
{
public:
    using Style = mireo::MusicTheory::ChordSymbol::Style;
    using Accidentals = mireo::MusicTheory::ChordSymbol::Accidentals;

    struct Slot
    {
        std::string label;    // the analysis' label, before transposition
        int beat = 0;         // beats after the bar's downbeat where it starts
        double seconds = 0.0; // where it starts in the song
    };

    struct Bar
    {
        int number = 1; // 0 for a pickup before the first downbeat
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        int beats = 4;
        std::vector<Slot> chords; // one or two, the first on the downbeat
        bool repeatsPrevious = false;
    };

    // Without a beat grid the bars are 2 s of 4 beats each (120 BPM); beats without meter
    // are counted in fours. The song's key, when the analysis found one, is the chart's;
    // where the key changes for a stretch, that stretch is spelled in its own key. Chords that fill less than a beat of the bar are left out;
    // of three or more, the bar's first and the longest of the rest are kept.
    static ChordChart build(const ChordAnalysis& analysis);

    const std::vector<Bar>& getBars() const { return bars; }
    // The bar sounding at `seconds`, or starting within 1 ms after it (the first before it
    // starts, the last after it ends); -1 without bars.
    int barAt(double seconds) const;
    // Beats per bar of the song (its most common bar), 4 when unknown.
    int getBeatsPerBar() const { return beatsPerBar; }
    double getTempoBpm() const { return tempoBpm; }

    // Names follow the transposition and one spelling for the whole chart: the key's when one
    // is set, else the fewest accidentals over the song's chords.
    void setTransposition(int semitones);
    int getTransposition() const { return transposition; }
    // A key root 0..11 (-1: none) and mode; the spelling follows its signature.
    void setKey(int rootChroma, bool minor);
    int getKeyRoot() const { return keyRoot; }
    bool isKeyMinor() const { return keyMinor; }
    Accidentals getAccidentals() const { return accidentals; }
    // The spelling at a place in the song: the local key's there, else the chart's.
    Accidentals accidentalsAt(double seconds) const;
    // The chord of a slot after transposition.
    mireo::MusicTheory::ChordSymbol symbol(const Slot& slot) const;
    // The chord of a slot as written in the chart.
    std::string name(const Slot& slot, Style style = Style::musician) const;
    // The key's name after transposition ("Am", "Eb"); empty without a key.
    std::string keyName() const;

    // Bar indices in rows of `barsPerRow`; a pickup bar stands alone in the first row.
    std::vector<std::vector<int>> rows(int barsPerRow = 4) const;

private:
    void chooseSpelling();

    std::vector<Bar> bars;
    struct LocalKey
    {
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        int root = 0;
        bool minor = false;
    };
    std::vector<LocalKey> localKeys;
    std::vector<std::string> songLabels; // each chord once per occurrence, for the spelling
    int beatsPerBar = 4;
    double tempoBpm = 120.0;
    int transposition = 0;
    int keyRoot = -1;
    bool keyMinor = false;
    Accidentals accidentals = Accidentals::flats;
};
