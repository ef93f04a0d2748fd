#include "output/ResultWriter.h"

#include "core/AnalysisSettings.h"
#include "output/ChartWriter.h"

#include <cmath>

namespace
{
// Numbers that JSON and the scoring tools read back unchanged; NaN or infinity (never
// expected from the engines) become null so that the output stays valid JSON.
juce::String number(double value, int decimals)
{
    if (! std::isfinite(value))
        return "null";
    return juce::String(value, decimals);
}

juce::String seconds(double value)
{
    return juce::String(std::isfinite(value) ? value : 0.0, 6);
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

juce::String ResultWriter::format(const AnalysisResult& result, OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::lab: return toLab(result);
        case OutputFormat::json: return toJson(result, false);
        case OutputFormat::csv: return toCsv(result);
        case OutputFormat::jsonl: return toJson(result, true);
        case OutputFormat::chordpro:
            return ChartWriter::toChordPro(ChartWriter::chartOf(result), ChartWriter::titleOf(result.file));
        case OutputFormat::musicxml:
            return ChartWriter::toMusicXml(ChartWriter::chartOf(result), ChartWriter::titleOf(result.file));
    }
    return {};
}

juce::String ResultWriter::toLab(const AnalysisResult& result)
{
    juce::String out;
    for (const auto& chord : result.chords)
        out << seconds(chord.startSeconds) << "\t" << seconds(chord.endSeconds) << "\t" << chord.label << "\n";
    return out;
}

juce::String ResultWriter::toCsv(const AnalysisResult& result)
{
    juce::String out = "start,end,label,probability\n";
    for (const auto& chord : result.chords)
        out << seconds(chord.startSeconds) << "," << seconds(chord.endSeconds) << "," << chord.label << ","
            << number(chord.probability, 6) << "\n";
    return out;
}

juce::String ResultWriter::toJson(const AnalysisResult& result, bool compact)
{
    const juce::String newline = compact ? "" : "\n";
    const juce::String indent1 = compact ? "" : "  ";
    const juce::String indent2 = compact ? "" : "    ";
    const juce::String space = compact ? "" : " ";

    juce::String out;
    out << "{" << newline;
    out << indent1 << "\"file\":" << space << quoted(result.file) << "," << newline;
    out << indent1 << "\"sampleRate\":" << space << number(result.sampleRate, 0) << "," << newline;
    out << indent1 << "\"duration\":" << space << number(result.durationSeconds, 6) << "," << newline;
    out << indent1 << "\"tuningFrequency\":" << space << number(result.tuningFrequencyHz, 3) << "," << newline;
    out << indent1 << "\"versions\":" << space << "{\"chordEngine\":" << space << quoted(result.chordEngineVersion)
        << "," << space << "\"beatEngine\":" << space << quoted(result.beatEngineVersion) << "}," << newline;
    if (result.settings.isNotEmpty())
    {
        // In AnalysisSettings' words, so the header names exactly what made the result.
        AnalysisSettings settings;
        std::string unused;
        AnalysisSettings::parse(result.settings.toStdString(), settings, unused);
        out << indent1 << "\"settings\":" << space << "{";
        const auto fields = settings.fields();
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const auto& field = fields[i];
            const juce::String value(field.value);
            out << (i > 0 ? "," + space : juce::String()) << quoted(juce::String(field.name)) << ":" << space
                << (field.name == "key" && field.value == "none" ? juce::String("null")
                    : field.isText                               ? quoted(value)
                                                                 : value);
        }
        out << "}," << newline;
    }

    out << indent1 << "\"chords\":" << space << "[" << newline;
    for (size_t i = 0; i < result.chords.size(); ++i)
    {
        const auto& chord = result.chords[i];
        out << indent2 << "{\"start\":" << space << seconds(chord.startSeconds) << "," << space << "\"end\":" << space
            << seconds(chord.endSeconds) << "," << space << "\"label\":" << space << quoted(chord.label) << "," << space
            << "\"name\":" << space << quoted(chord.name) << "," << space << "\"numeral\":" << space
            << quoted(chord.numeral) << "," << space << "\"probability\":" << space << number(chord.probability, 6)
            << "," << space << "\"alternatives\":" << space << "[";
        for (size_t a = 0; a < chord.alternatives.size(); ++a)
            out << (a > 0 ? "," + space : juce::String()) << "{\"label\":" << space
                << quoted(chord.alternatives[a].label) << "," << space << "\"probability\":" << space
                << number(chord.alternatives[a].probability, 6) << "}";
        out << "]}" << (i + 1 < result.chords.size() ? "," : "") << newline;
    }
    out << indent1 << "]," << newline;

    // The key as the scoring tools write it ("F:maj"), with the name a musician reads.
    const auto keyObject = [&](const AnalysisResult::KeySegment& k, bool withTimes) {
        if (k.label.isEmpty())
            return juce::String("null");
        juce::String text = "{";
        if (withTimes)
            text << "\"start\":" << space << seconds(k.startSeconds) << "," << space << "\"end\":" << space
                 << seconds(k.endSeconds) << "," << space;
        text << "\"label\":" << space << quoted(k.label) << "," << space << "\"name\":" << space << quoted(k.name)
             << "," << space << "\"confidence\":" << space << number(k.confidence, 6) << "}";
        return text;
    };
    out << indent1 << "\"key\":" << space << keyObject(result.key, false) << "," << newline;
    out << indent1 << "\"keys\":" << space << "[" << newline;
    for (size_t i = 0; i < result.keys.size(); ++i)
        out << indent2 << keyObject(result.keys[i], true) << (i + 1 < result.keys.size() ? "," : "") << newline;
    out << indent1 << "]," << newline;

    out << indent1 << "\"beats\":" << space;
    if (! result.hasBeats)
    {
        out << "null";
    }
    else
    {
        out << "{\"times\":" << space << "[";
        for (size_t i = 0; i < result.beatTimes.size(); ++i)
            out << (i > 0 ? "," : "") << seconds(result.beatTimes[i]);
        // The local tempo at each beat: the tempo curve of a song that drifts or changes.
        out << "]," << space << "\"tempi\":" << space << "[";
        for (size_t i = 0; i < result.beatTempi.size(); ++i)
            out << (i > 0 ? "," : "") << number(result.beatTempi[i], 2);
        out << "]," << space << "\"tempo\":" << space << number(result.tempoBpm, 3) << "," << space
            << "\"beatsPerBar\":" << space << result.beatsPerBar << "," << space << "\"firstDownbeat\":" << space
            << result.firstDownbeat << "}";
    }
    // One object per line in JSON Lines, so every object ends its line.
    out << newline << "}\n";
    return out;
}
