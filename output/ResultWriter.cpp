/*
 * Turns a ChordAnalysis into text in the chosen OutputFormat. format dispatches to the writers:
 * .lab and CSV get one line per chord, and toJson assembles the JSON document by string
 * concatenation. The chart formats build a ChordChart and hand it to ChartWriter. The helpers keep
 * numbers parseable (non-finite values become null, or 0 for times) and escape strings by hand for
 * JSON.
 */
#include "output/ResultWriter.h"

#include "core/AnalysisSettings.h"
#include "core/ChordAnalysis.h"
#include "core/ChordChart.h"
#include "output/ChartWriter.h"

#include <cmath>

namespace
{
// Numbers that JSON and the scoring tools read back unchanged; NaN or infinity (never
// expected from the engines) become null so that the output stays valid JSON.
juce::String number(double value, int decimals)
{
    // CSV also uses this helper, so a non-finite probability appears there as the word null.
    if (! std::isfinite(value))
        return "null";
    return juce::String(value, decimals);
}

juce::String seconds(double value)
{
    // Times are never null: a non-finite time is written as 0.000000, so every start and end
    // parses as a number with six decimals.
    return juce::String(std::isfinite(value) ? value : 0.0, 6);
}

juce::String text(const std::string& utf8)
{
    // The core's std::string bytes are decoded as UTF-8, so non-ASCII labels and names keep their
    // characters.
    return juce::String::fromUTF8(utf8.data(), (int) utf8.size());
}

juce::String quoted(const juce::String& text)
{
    juce::String out = "\"";
    for (auto character : text)
    {
        switch (character)
        {
            case '"': out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;
            default:
                if (character < 0x20)
                    out << "\\u" << juce::String::toHexString((int) character).paddedLeft('0', 4);
                else
                    out << juce::String::charToString(character);
        }
    }
    return out << "\"";
}
}

// Every OutputFormat value returns from the switch; the final empty string is reached only for a
// value outside the enum.
juce::String ResultWriter::format(const ChordAnalysis& analysis, const juce::String& file, OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::lab: return toLab(analysis);
        case OutputFormat::json: return toJson(analysis, file, false);
        case OutputFormat::csv: return toCsv(analysis);
        case OutputFormat::jsonl: return toJson(analysis, file, true);
        case OutputFormat::chordpro:
            // The chart formats build a fresh ChordChart from the analysis on each call and take
            // their title from the input's file name.
            return ChartWriter::toChordPro(ChordChart::build(analysis), ChartWriter::titleOf(file));
        case OutputFormat::musicxml:
            return ChartWriter::toMusicXml(ChordChart::build(analysis), ChartWriter::titleOf(file));
    }
    return {};
}

juce::String ResultWriter::toLab(const ChordAnalysis& analysis)
{
    juce::String out;
    for (const auto& chord : analysis.chords)
        out << seconds(chord.startSeconds) << "\t" << seconds(chord.endSeconds) << "\t" << text(chord.label) << "\n";
    return out;
}

juce::String ResultWriter::toCsv(const ChordAnalysis& analysis)
{
    // Fields are not quoted, so each label is written exactly as the engine gave it.
    juce::String out = "start,end,label,probability\n";
    for (const auto& chord : analysis.chords)
        out << seconds(chord.startSeconds) << "," << seconds(chord.endSeconds) << "," << text(chord.label) << ","
            << number(chord.probability, 6) << "\n";
    return out;
}

juce::String ResultWriter::toJson(const ChordAnalysis& analysis, const juce::String& file, bool compact)
{
    // Compact mode empties every whitespace piece, so the whole document comes out on one line.
    const juce::String newline = compact ? "" : "\n";
    const juce::String indent1 = compact ? "" : "  ";
    const juce::String indent2 = compact ? "" : "    ";
    const juce::String space = compact ? "" : " ";

    juce::String out;
    out << "{" << newline;
    out << indent1 << "\"file\":" << space << quoted(file) << "," << newline;
    // The sample rate is written with no decimals, the duration with six and the tuning with
    // three.
    out << indent1 << "\"sampleRate\":" << space << number(analysis.sampleRate, 0) << "," << newline;
    out << indent1 << "\"duration\":" << space << number(analysis.durationSeconds, 6) << "," << newline;
    out << indent1 << "\"tuningFrequency\":" << space << number(analysis.tuningFrequencyHz, 3) << "," << newline;
    out << indent1 << "\"versions\":" << space << "{\"chordEngine\":" << space
        << quoted(text(analysis.chordEngineVersion)) << "," << space << "\"beatEngine\":" << space
        << quoted(text(analysis.beatEngineVersion)) << "}," << newline;
    // The stored settings string is parsed back and written field by field, and any parse error
    // text is dropped in unused. A key of "none" becomes null, text fields are quoted, and the
    // remaining fields, numbers and booleans, are written bare.
    if (! analysis.settings.empty())
    {
        // In AnalysisSettings' words, so the header names exactly what made the result.
        AnalysisSettings settings;
        std::string unused;
        AnalysisSettings::parse(analysis.settings, settings, unused);
        out << indent1 << "\"settings\":" << space << "{";
        const auto fields = settings.fields();
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const auto& field = fields[i];
            const juce::String value(field.value);
            // Every entry after the first is preceded by a comma, plus a space when not compact.
            out << (i > 0 ? "," + space : juce::String()) << quoted(juce::String(field.name)) << ":" << space
                << (field.name == "key" && field.value == "none" ? juce::String("null")
                    : field.isText                               ? quoted(value)
                                                                 : value);
        }
        out << "}," << newline;
    }

    out << indent1 << "\"chords\":" << space << "[" << newline;
    for (size_t i = 0; i < analysis.chords.size(); ++i)
    {
        const auto& chord = analysis.chords[i];
        out << indent2 << "{\"start\":" << space << seconds(chord.startSeconds) << "," << space << "\"end\":" << space
            << seconds(chord.endSeconds) << "," << space << "\"label\":" << space << quoted(text(chord.label)) << ","
            << space << "\"name\":" << space << quoted(text(chord.name)) << "," << space << "\"numeral\":" << space
            << quoted(text(chord.numeral)) << "," << space << "\"probability\":" << space
            << number(chord.probability, 6) << "," << space << "\"alternatives\":" << space << "[";
        for (size_t a = 0; a < chord.alternatives.size(); ++a)
            out << (a > 0 ? "," + space : juce::String()) << "{\"label\":" << space
                << quoted(text(chord.alternatives[a].label)) << "," << space << "\"probability\":" << space
                << number(chord.alternatives[a].probability, 6) << "}";
        // Every chord object but the last ends with a comma, so the array stays valid JSON.
        out << "]}" << (i + 1 < analysis.chords.size() ? "," : "") << newline;
    }
    out << indent1 << "]," << newline;

    // The key as the scoring tools write it ("F:maj"), with the name a musician reads.
    const auto keyObject = [&](const ChordAnalysis::Key& k, bool withTimes) {
        if (k.label.empty())
            return juce::String("null");
        juce::String object = "{";
        if (withTimes)
            object << "\"start\":" << space << seconds(k.startSeconds) << "," << space << "\"end\":" << space
                   << seconds(k.endSeconds) << "," << space;
        object << "\"label\":" << space << quoted(text(k.label)) << "," << space << "\"name\":" << space
               << quoted(text(k.name)) << "," << space << "\"confidence\":" << space << number(k.confidence, 6) << "}";
        return object;
    };
    out << indent1 << "\"key\":" << space << keyObject(analysis.key, false) << "," << newline;
    out << indent1 << "\"keys\":" << space << "[" << newline;
    for (size_t i = 0; i < analysis.keys.size(); ++i)
        out << indent2 << keyObject(analysis.keys[i], true) << (i + 1 < analysis.keys.size() ? "," : "") << newline;
    out << indent1 << "]," << newline;

    out << indent1 << "\"beats\":" << space;
    // With beat tracking turned off, "beats" is null rather than an object with empty lists.
    if (! analysis.beatTracking)
    {
        out << "null";
    }
    else
    {
        // Tracked but no beat found: empty lists and zeros, not the engine's guesses.
        const bool grid = analysis.hasBeatGrid;
        out << "{\"times\":" << space << "[";
        for (size_t i = 0; grid && i < analysis.beats.size(); ++i)
            out << (i > 0 ? "," : "") << seconds(analysis.beats[i].seconds);
        // The local tempo at each beat: the tempo curve of a song that drifts or changes.
        out << "]," << space << "\"tempi\":" << space << "[";
        for (size_t i = 0; grid && i < analysis.beats.size(); ++i)
            out << (i > 0 ? "," : "") << number(analysis.beats[i].tempoBpm, 2);
        out << "]," << space << "\"tempo\":" << space << number(grid ? analysis.tempoBpm : 0.0f, 3) << "," << space
            << "\"beatsPerBar\":" << space << (grid ? analysis.beatsPerBar : 0) << "," << space
            << "\"firstDownbeat\":" << space << (grid ? analysis.firstDownbeat : 0) << "}";
    }
    // One object per line in JSON Lines, so every object ends its line.
    out << newline << "}\n";
    return out;
}
