/*
 * Turns a ChordChart into one of two text forms. toChordPro writes header directives and then a
 * grid, one line per row of bars and one cell per beat. toMusicXml writes a partwise score with
 * one measure per bar, a <harmony> for each chord slot followed by a rest lasting until the next
 * slot. Both spell roots with the accidentals the chart gives for the slot's time. The anonymous
 * helpers escape XML text, map Harte chord types to MusicXML kinds and split a spelled note into
 * step and alter.
 */
#include "output/ChartWriter.h"

#include <cmath>

namespace
{
using mireo::MusicTheory::ChordSymbol;

juce::String xmlEscaped(const juce::String& text)
{
    // The ampersand is replaced first; replaced later, it would hit the '&' of every entity
    // already written, turning '<' into "&amp;lt;". Single quotes are left alone, which is enough
    // because every attribute written here is in double quotes.
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
}

// MusicXML's kind for each Harte type; anything else is "other" with the name as text.
const char* kindOf(const std::string& type)
{
    // Compared exactly and case-sensitively in table order; both "maj" and "1" give "major".
    static const std::pair<const char*, const char*> kinds[] = {
        { "maj", "major" },
        { "min", "minor" },
        { "dim", "diminished" },
        { "aug", "augmented" },
        { "5", "power" },
        { "1", "major" },
        { "sus2", "suspended-second" },
        { "sus4", "suspended-fourth" },
        { "maj7", "major-seventh" },
        { "min7", "minor-seventh" },
        { "7", "dominant" },
        { "dim7", "diminished-seventh" },
        { "hdim7", "half-diminished" },
        { "maj6", "major-sixth" },
        { "min6", "minor-sixth" },
        { "9", "dominant-ninth" },
        { "maj9", "major-ninth" },
        { "min9", "minor-ninth" },
        { "minmaj7", "major-minor" },
        { "aug7", "augmented-seventh" },
    };
    for (const auto& [harte, kind] : kinds)
        if (type == harte)
            return kind;
    return "other";
}

// "Bb" as step B and alter -1.
void stepAndAlter(const std::string& name, juce::String& step, int& alter)
{
    // Needs a non-empty name: the first character is the step, and each later character adds 1 for
    // '#' and subtracts 1 for anything else, so "F#" gives F and 1, "Bb" gives B and -1, "Ebb"
    // gives E and -2.
    step = juce::String::charToString((juce::juce_wchar) name[0]);
    alter = 0;
    for (size_t i = 1; i < name.size(); ++i)
        alter += name[i] == '#' ? 1 : -1;
}

// Writes one <harmony> element for a slot: the root, the kind with its display text, and a <bass>
// only for a slash chord.
juce::String harmony(const ChordChart& chart, const ChordChart::Slot& slot)
{
    const auto symbol = chart.symbol(slot);
    juce::String out;
    out << "        <harmony>\n";
    if (! symbol.isChord())
    {
        // A harmony needs a root; the no-chord is kind "none" over a root that is not shown.
        out << "          <root><root-step>C</root-step></root>\n";
        out << "          <kind text=\"N.C.\">none</kind>\n";
        out << "        </harmony>\n";
        return out;
    }
    // Accidentals are looked up at the slot's time, so a chord after a key change is spelled in
    // the key that holds there.
    const auto accidentals = chart.accidentalsAt(slot.seconds);
    juce::String step;
    int alter = 0;
    stepAndAlter(ChordSymbol::spell(symbol.getRootChroma(), accidentals), step, alter);
    out << "          <root><root-step>" << step << "</root-step>";
    if (alter != 0)
        out << "<root-alter>" << alter << "</root-alter>";
    out << "</root>\n";
    // The kind's text is the chord name without its bass, minus as many leading characters as the
    // root's spelling has: for a name "Bbm7" with root "Bb" the text would be "m7". The kind
    // element itself comes from the Harte type, not from this name.
    const auto full = symbol.name(ChordChart::Style::musician, accidentals, ChordSymbol::Length::noBass);
    const auto rootName = ChordSymbol::spell(symbol.getRootChroma(), accidentals);
    out << "          <kind text=\"" << xmlEscaped(juce::String(full.substr(rootName.size()))) << "\">"
        << kindOf(symbol.getType()) << "</kind>\n";
    // A bass equal to the root means no inversion, so no <bass> is written.
    if (symbol.getBassChroma() != symbol.getRootChroma())
    {
        stepAndAlter(ChordSymbol::spell(symbol.getBassChroma(), accidentals), step, alter);
        out << "          <bass><bass-step>" << step << "</bass-step>";
        if (alter != 0)
            out << "<bass-alter>" << alter << "</bass-alter>";
        out << "</bass>\n";
    }
    out << "        </harmony>\n";
    return out;
}

// With <divisions> set to 1, a duration counts quarter-note beats, so rest(3) fills three beats of
// a 4/4 bar.
juce::String rest(int beats)
{
    return "        <note><rest/><duration>" + juce::String(beats) + "</duration><voice>1</voice></note>\n";
}
}

// Backslashes become slashes first, so a Windows-style path gives its file name on every platform:
// "C:\music\song.mp3" and "music/song.mp3" both yield "song".
juce::String ChartWriter::titleOf(const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath(path.replaceCharacter('\\', '/')).getFileNameWithoutExtension();
}

juce::String ChartWriter::toChordPro(const ChordChart& chart, const juce::String& title)
{
    juce::String out;
    out << "{title: " << title << "}\n";
    const auto key = chart.keyName();
    if (! key.empty())
        out << "{key: " << juce::String(key) << "}\n";
    // The tempo is rounded to a whole number, and the meter is always written over 4.
    out << "{tempo: " << juce::roundToInt(chart.getTempoBpm()) << "}\n";
    out << "{time: " << chart.getBeatsPerBar() << "/4}\n";
    // Only a non-zero transposition is noted, with an explicit '+' for upward moves: 2 gives
    // "transposed +2 semitones", -3 gives "transposed -3 semitones".
    if (chart.getTransposition() != 0)
        out << "{comment: transposed " << (chart.getTransposition() > 0 ? "+" : "") << chart.getTransposition()
            << " semitones}\n";
    out << "\n{start_of_grid}\n";
    const auto& bars = chart.getBars();
    // Each row is a list of indices into getBars(). Each row becomes one grid line that opens with
    // '|' and closes every bar with " |".
    for (const auto& row : chart.rows(4))
    {
        juce::String line = "|";
        for (auto index : row)
        {
            const auto& bar = bars[(size_t) index];
            // A bar that repeats the one before is a single "%" cell, whatever its length.
            if (bar.repeatsPrevious)
            {
                line << " % |";
                continue;
            }
            // One cell per beat: the chord where it starts, "." where it holds.
            for (int beat = 0; beat < bar.beats; ++beat)
            {
                juce::String cell = ".";
                // When several slots share a beat, the last one listed names the cell. Chords on
                // beats 0 and 2 of a four-beat bar give a cell pattern like "| C . G . |", and a
                // bar without chords shows only dots.
                for (const auto& slot : bar.chords)
                    if (slot.beat == beat)
                        cell = juce::String(chart.name(slot));
                line << " " << cell;
            }
            line << " |";
        }
        out << line << "\n";
    }
    out << "{end_of_grid}\n";
    return out;
}

juce::String ChartWriter::toMusicXml(const ChordChart& chart, const juce::String& title)
{
    juce::String out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    out << "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
           "\"http://www.musicxml.org/dtds/partwise.dtd\">\n";
    out << "<score-partwise version=\"4.0\">\n";
    out << "  <work><work-title>" << xmlEscaped(title) << "</work-title></work>\n";
    out << "  <part-list>\n    <score-part id=\"P1\"><part-name>Chords</part-name></score-part>\n  </part-list>\n";
    out << "  <part id=\"P1\">\n";
    const auto tempo = juce::roundToInt(chart.getTempoBpm());
    // lastBeats remembers the meter written last; together with first, it decides which measures
    // get <attributes>. Divisions, key, clef and the tempo direction go only into the first
    // measure.
    int lastBeats = -1;
    bool first = true;
    for (const auto& bar : chart.getBars())
    {
        // Bar number 0 is a pickup and is marked implicit, so it is not counted as a numbered
        // measure.
        out << "    <measure number=\"" << bar.number << "\"" << (bar.number == 0 ? " implicit=\"yes\"" : "") << ">\n";
        // A pickup is written in the song's meter; it is shorter than the time says.
        const auto meterBeats = bar.number == 0 ? chart.getBeatsPerBar() : bar.beats;
        if (first || meterBeats != lastBeats)
        {
            out << "      <attributes>\n";
            if (first)
            {
                out << "        <divisions>1</divisions>\n";
                if (chart.getKeyRoot() >= 0)
                {
                    // Builds the key signature. A minor key is first moved up three semitones to
                    // its relative major, then transposed; adding 12 before the second % 12 lifts
                    // a negative remainder. Multiplying by 7 modulo 12 then gives the place on the
                    // circle of fifths. F major: 5*7=35, 35%12=11, which is above 6, so -1, one
                    // flat. A minor: 9+3=12, so 0. C moved down 1: -1 becomes 11, 77%12=5, five
                    // sharps. Pitch class 6 gives six sharps, or six flats when the chart spells
                    // with flats.
                    const auto major =
                        (chart.getKeyRoot() + (chart.isKeyMinor() ? 3 : 0) + chart.getTransposition()) % 12;
                    auto fifths = ((major + 12) % 12) * 7 % 12;
                    if (fifths > 6 || (fifths == 6 && chart.getAccidentals() == ChordChart::Accidentals::flats))
                        fifths -= 12;
                    out << "        <key><fifths>" << fifths << "</fifths><mode>"
                        << (chart.isKeyMinor() ? "minor" : "major") << "</mode></key>\n";
                }
            }
            // The beat type is always a quarter. Because a pickup records the song's meter in
            // lastBeats, a full bar after it does not repeat the time.
            out << "        <time><beats>" << meterBeats << "</beats><beat-type>4</beat-type></time>\n";
            if (first)
                out << "        <clef><sign>G</sign><line>2</line></clef>\n";
            out << "      </attributes>\n";
            lastBeats = meterBeats;
        }
        if (first)
            out << "      <direction placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit>"
                   "<per-minute>"
                << tempo << "</per-minute></metronome></direction-type><sound tempo=\"" << tempo
                << "\"/></direction>\n";
        first = false;
        for (size_t i = 0; i < bar.chords.size(); ++i)
        {
            const auto& slot = bar.chords[i];
            // A chord lasts from its beat to the next slot's beat, or to the end of the bar for
            // the last one, and jmax keeps every rest at least one beat long. In a four-beat bar
            // with slots on beats 0 and 2, each harmony is followed by a two-beat rest.
            const auto end = i + 1 < bar.chords.size() ? bar.chords[i + 1].beat : bar.beats;
            out << harmony(chart, slot) << rest(juce::jmax(1, end - slot.beat));
        }
        // A bar without chords still gets one rest over its beats, so no measure is left empty.
        if (bar.chords.empty())
            out << rest(juce::jmax(1, bar.beats));
        out << "    </measure>\n";
    }
    out << "  </part>\n</score-partwise>\n";
    return out;
}
