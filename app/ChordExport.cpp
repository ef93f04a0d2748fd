#include "app/ChordExport.h"

#include "music_theory/AllChordTypes.h"
#include "music_theory/PitchClass.h"
#include "tools/AnalysisResult.h"
#include "tools/OutputFile.h"
#include "tools/ResultWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ticksPerQuarter = 960;
constexpr int chordChannel = 1;
constexpr int drumChannel = 10;
constexpr int lowestRoot = 48;    // C3
constexpr int downbeatClick = 76; // high wood block
constexpr int beatClick = 77;     // low wood block
constexpr double clickSeconds = 0.05;

AnalysisResult toResult(const ChordAnalysis& analysis, const juce::String& fileName)
{
    AnalysisResult result;
    result.file = fileName;
    result.chordEngineVersion = juce::String(analysis.chordEngineVersion);
    result.beatEngineVersion = juce::String(analysis.beatEngineVersion);
    result.setValues(analysis, true);
    return result;
}

// Whole or not at all, as the command line writes its results.
bool writeWhole(const juce::File& target, bool written, const juce::String& reason, juce::String& error)
{
    if (! written)
        error = "Could not write " + target.getFullPathName() + ": " + reason;
    return written;
}

bool writeWhole(const juce::File& target, const juce::String& text, juce::String& error)
{
    juce::String reason;
    const bool written = OutputFile::write(target, text, reason);
    return writeWhole(target, written, reason, error);
}
}

juce::String ChordExport::toLab(const ChordAnalysis& analysis, const juce::String& fileName)
{
    return ResultWriter::toLab(toResult(analysis, fileName));
}

juce::String ChordExport::toJson(const ChordAnalysis& analysis, const juce::String& fileName)
{
    return ResultWriter::toJson(toResult(analysis, fileName), false);
}

std::vector<int> ChordExport::chordNotes(const std::string& label)
{
    using namespace mireo::MusicTheory;
    const auto colon = label.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    auto shorthand = label.substr(colon + 1);
    shorthand = shorthand.substr(0, shorthand.find('/'));
    try
    {
        const PitchClass root(label.substr(0, colon));
        const auto rootNote = lowestRoot + root.getChromaIndex();
        std::vector<int> notes { rootNote };
        for (int i = 0; i < AllChordTypes::getNumChordTypes(); ++i)
        {
            const auto* type = AllChordTypes::getChordType(i);
            if (type == nullptr || type->getShorthand() != shorthand)
                continue;
            for (const auto& interval : type->getIntervals())
                notes.push_back(rootNote + interval.getNumSemitones());
            break;
        }
        std::sort(notes.begin(), notes.end());
        notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
        return notes;
    }
    catch (const std::exception&)
    {
        return {};
    }
}

juce::MidiFile ChordExport::toMidi(const ChordAnalysis& analysis)
{
    const double bpm = analysis.hasBeatGrid && analysis.tempoBpm > 0.0f ? (double) analysis.tempoBpm : 120.0;
    const auto ticks = [bpm](double seconds) { return std::round(seconds * bpm / 60.0 * ticksPerQuarter); };

    juce::MidiMessageSequence meta;
    meta.addEvent(juce::MidiMessage::tempoMetaEvent(juce::roundToInt(60.0e6 / bpm)), 0.0);
    if (analysis.hasBeatGrid && analysis.beatsPerBar > 0)
        meta.addEvent(juce::MidiMessage::timeSignatureMetaEvent(analysis.beatsPerBar, 4), 0.0);
    meta.addEvent(juce::MidiMessage::endOfTrack(), 0.0);

    juce::MidiMessageSequence chords;
    chords.addEvent(juce::MidiMessage::textMetaEvent(3, "Chords"), 0.0);
    for (const auto& chord : analysis.chords)
    {
        const auto start = ticks(chord.startSeconds);
        const auto end = juce::jmax(start + 1.0, ticks(chord.endSeconds));
        // The name as a marker as well, for programs that show markers but not notes.
        chords.addEvent(juce::MidiMessage::textMetaEvent(6, chord.label), start);
        for (auto note : chordNotes(chord.label))
        {
            chords.addEvent(juce::MidiMessage::noteOn(chordChannel, note, (juce::uint8) 80), start);
            chords.addEvent(juce::MidiMessage::noteOff(chordChannel, note), end);
        }
    }
    chords.updateMatchedPairs();

    juce::MidiMessageSequence beats;
    beats.addEvent(juce::MidiMessage::textMetaEvent(3, "Beats"), 0.0);
    if (analysis.hasBeatGrid)
        for (const auto& beat : analysis.beats)
        {
            const auto note = beat.positionInBar == 1 ? downbeatClick : beatClick;
            beats.addEvent(juce::MidiMessage::noteOn(drumChannel, note, (juce::uint8) 100), ticks(beat.seconds));
            beats.addEvent(juce::MidiMessage::noteOff(drumChannel, note), ticks(beat.seconds + clickSeconds));
        }
    beats.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    file.addTrack(meta);
    file.addTrack(chords);
    file.addTrack(beats);
    return file;
}

bool ChordExport::write(const ChordAnalysis& analysis, const juce::String& sourceName, const juce::File& target,
                        juce::String& error)
{
    const auto extension = target.getFileExtension().toLowerCase();
    const auto writeLab = [&](const juce::File& file) { return writeWhole(file, toLab(analysis, sourceName), error); };
    const auto writeJson = [&](const juce::File& file) {
        return writeWhole(file, toJson(analysis, sourceName), error);
    };
    const auto writeMidi = [&](const juce::File& file) {
        juce::MemoryOutputStream midi;
        toMidi(analysis).writeTo(midi);
        juce::String reason;
        const bool written = OutputFile::write(file, midi.getData(), midi.getDataSize(), reason);
        return writeWhole(file, written, reason, error);
    };
    if (extension == ".lab")
        return writeLab(target);
    if (extension == ".json")
        return writeJson(target);
    if (extension == ".mid" || extension == ".midi")
        return writeMidi(target);
    return writeLab(target.withFileExtension("lab")) && writeJson(target.withFileExtension("json"))
           && writeMidi(target.withFileExtension("mid"));
}
