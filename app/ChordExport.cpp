/*
 * Turns a ChordAnalysis into files. Chord labels of the form root:shorthand become MIDI notes, and
 * the beat grid becomes a tempo map so that MIDI ticks land on the detected beats. Charts built
 * from the analysis become ChordPro and MusicXML text. write() chooses the format from the
 * target's extension, or writes all five formats beside it for any other extension. When semitones
 * is not zero it then writes the whole set again, transposed, to sibling files. Every writer
 * reports failure through one error string, and a set stops at its first failure.
 */
#include "app/ChordExport.h"

#include "music_theory/AllChordTypes.h"
#include "music_theory/PitchClass.h"
#include "core/ChordChart.h"
#include "music_theory/ChordSymbol.h"
#include "output/ChartWriter.h"
#include "output/OutputFile.h"
#include "output/ResultWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Resolution of every track; ticks() maps song seconds onto this grid.
constexpr int ticksPerQuarter = 960;
constexpr int chordChannel = 1;
constexpr int drumChannel = 10;
constexpr int lowestRoot = 48;    // C3
constexpr int downbeatClick = 76; // high wood block
constexpr int beatClick = 77;     // low wood block
// Length of each beat click; its note-off goes through the tempo map like any other time.
constexpr double clickSeconds = 0.05;

// Whole or not at all, as the command line writes its results.
bool writeWhole(const juce::File& target, bool written, const juce::String& reason, juce::String& error)
{
    // Only a failure sets error, and the set stops there, so the message names the first file that
    // failed.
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

std::vector<int> ChordExport::chordNotes(const std::string& label)
{
    using namespace mireo::MusicTheory;
    // A label needs a root before its colon, as in "A:min7/G"; a label with no colon or nothing
    // before it gives no notes.
    const auto colon = label.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    auto shorthand = label.substr(colon + 1);
    // The bass after '/' is dropped, so "C:maj/E" sounds as C:maj.
    shorthand = shorthand.substr(0, shorthand.find('/'));
    try
    {
        // An exception from reading the root or the chord types ends in no notes at all.
        const PitchClass root(label.substr(0, colon));
        // Roots lie from lowestRoot up to 11 semitones above it, whatever octave the label
        // implies.
        const auto rootNote = lowestRoot + root.getChromaIndex();
        std::vector<int> notes { rootNote };
        // Only the first type with the same shorthand adds its intervals; with none, the root
        // sounds alone.
        for (int i = 0; i < AllChordTypes::getNumChordTypes(); ++i)
        {
            const auto* type = AllChordTypes::getChordType(i);
            if (type == nullptr || type->getShorthand() != shorthand)
                continue;
            for (const auto& interval : type->getIntervals())
                notes.push_back(rootNote + interval.getNumSemitones());
            break;
        }
        // Sorted and deduplicated, so an interval landing on a note already present does not
        // switch it on twice.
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
    // Without a beat grid, every quarter lasts half a second.
    constexpr double defaultBeatSeconds = 0.5;
    // Beat k lies on quarter k; between beats the time runs at that beat's tempo, before the
    // first at the first beat's and after the last at the last beat's. A tempo event holds
    // whole microseconds per quarter, so the quarters' lengths are rounded the same way
    // here: the file's own clock then gives back the beats' times to the microsecond.
    std::vector<double> beatTimes;
    if (analysis.hasBeatGrid)
        for (const auto& beat : analysis.beats)
            beatTimes.push_back(beat.seconds);
    std::vector<double> quarterSeconds; // the length of quarter k as the file states it
    for (size_t i = 0; i + 1 < beatTimes.size(); ++i)
        quarterSeconds.push_back(std::round((beatTimes[i + 1] - beatTimes[i]) * 1.0e6) / 1.0e6);
    if (quarterSeconds.empty())
        quarterSeconds.push_back(defaultBeatSeconds);
    // Whole quarters before the first beat, so that it falls on a quarter as well.
    const auto firstBeat = beatTimes.empty() ? 0.0 : beatTimes.front();
    // Example: a first beat at 1.3 s with 0.5 s quarters gives ceil(2.6) = 3 lead quarters of 1.3
    // / 3 ≈ 0.4333 s, so the beat sits on quarter 3. The tiny subtraction keeps an exact 2.0 from
    // rounding up to 3 through floating error.
    const auto leadQuarters = std::ceil(firstBeat / quarterSeconds.front() - 1.0e-9);
    // A first beat at 0 gives no lead quarters, and this length is then never used.
    const auto leadSeconds = leadQuarters > 0.0 ? firstBeat / leadQuarters : quarterSeconds.front();
    std::vector<double> quarterStarts; // song seconds where each of the file's quarters begins
    for (int q = 0; q < (int) leadQuarters; ++q)
        quarterStarts.push_back(q * leadSeconds);
    auto t = firstBeat;
    for (auto length : quarterSeconds)
    {
        quarterStarts.push_back(t);
        t += length;
    }
    // The end of the last quarter, so upper_bound has an edge after the last beat.
    quarterStarts.push_back(t);
    // Past the last start, quarters keep the last beat's length.
    const auto quarterLength = [&](size_t q) {
        if (q + 1 < quarterStarts.size())
            return quarterStarts[q + 1] - quarterStarts[q];
        return quarterSeconds.back();
    };
    const auto ticks = [&](double seconds) {
        auto after = std::upper_bound(quarterStarts.begin(), quarterStarts.end(), seconds);
        // Times before the first start are measured from quarter 0.
        const auto q = after == quarterStarts.begin() ? (size_t) 0 : (size_t) (after - quarterStarts.begin()) - 1;
        // Example: with starts 0, 0.4333, 0.8667, 1.3 and 1.8, a chord at 1.55 s lies half way
        // through quarter 3, giving 3.5 × 960 = 3360 ticks.
        return std::round(((double) q + (seconds - quarterStarts[q]) / quarterLength(q)) * ticksPerQuarter);
    };

    juce::MidiMessageSequence meta;
    for (size_t q = 0; q + 1 < quarterStarts.size(); ++q)
        if (q == 0 || std::abs(quarterLength(q) - quarterLength(q - 1)) > 0.5e-6)
            meta.addEvent(juce::MidiMessage::tempoMetaEvent((int) std::llround(quarterLength(q) * 1.0e6)),
                          (double) q * ticksPerQuarter);
    if (analysis.hasBeatGrid)
    {
        // The meter of each bar where it differs from the bar before.
        const auto chart = ChordChart::build(analysis);
        int lastBeats = 0;
        for (const auto& bar : chart.getBars())
        {
            const auto beats = bar.number == 0 ? chart.getBeatsPerBar() : bar.beats;
            if (beats != lastBeats && beats > 0)
                meta.addEvent(juce::MidiMessage::timeSignatureMetaEvent(beats, 4),
                              bar.number == 0 ? 0.0 : ticks(bar.startSeconds));
            lastBeats = beats;
        }
    }
    meta.addEvent(juce::MidiMessage::endOfTrack(), 0.0);
    meta.sort();

    juce::MidiMessageSequence chords;
    chords.addEvent(juce::MidiMessage::textMetaEvent(3, "Chords"), 0.0);
    for (const auto& chord : analysis.chords)
    {
        const auto start = ticks(chord.startSeconds);
        // At least one tick long, so a chord whose end rounds onto its start still has its
        // note-off after its note-on.
        const auto end = juce::jmax(start + 1.0, ticks(chord.endSeconds));
        // The name as a marker as well, for programs that show markers but not notes.
        chords.addEvent(juce::MidiMessage::textMetaEvent(6, chord.label), start);
        for (auto note : chordNotes(chord.label))
        {
            chords.addEvent(juce::MidiMessage::noteOn(chordChannel, note, (juce::uint8) 80), start);
            chords.addEvent(juce::MidiMessage::noteOff(chordChannel, note), end);
        }
    }
    // Links each note-on with its note-off before the track is written.
    chords.updateMatchedPairs();

    juce::MidiMessageSequence beats;
    beats.addEvent(juce::MidiMessage::textMetaEvent(3, "Beats"), 0.0);
    if (analysis.hasBeatGrid)
        for (const auto& beat : analysis.beats)
        {
            // Position 1 in the bar gets the downbeat sound; every other beat gets the other.
            const auto note = beat.positionInBar == 1 ? downbeatClick : beatClick;
            beats.addEvent(juce::MidiMessage::noteOn(drumChannel, note, (juce::uint8) 100), ticks(beat.seconds));
            beats.addEvent(juce::MidiMessage::noteOff(drumChannel, note), ticks(beat.seconds + clickSeconds));
        }
    beats.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    // Tempo and meter go in the first track, and the chords and beats follow in their own tracks.
    file.addTrack(meta);
    file.addTrack(chords);
    file.addTrack(beats);
    return file;
}

juce::String ChordExport::toChordPro(const ChordAnalysis& analysis, const juce::String& fileName, int semitones)
{
    // The transposition is applied to the chart, so the chart's key spelling follows it while the
    // analysis stays unchanged.
    auto chart = ChordChart::build(analysis);
    chart.setTransposition(semitones);
    return ChartWriter::toChordPro(chart, ChartWriter::titleOf(fileName));
}

juce::String ChordExport::toMusicXml(const ChordAnalysis& analysis, const juce::String& fileName, int semitones)
{
    auto chart = ChordChart::build(analysis);
    chart.setTransposition(semitones);
    return ChartWriter::toMusicXml(chart, ChartWriter::titleOf(fileName));
}

ChordAnalysis ChordExport::transposed(const ChordAnalysis& analysis, int semitones)
{
    using mireo::MusicTheory::ChordSymbol;
    auto chart = ChordChart::build(analysis);
    chart.setTransposition(semitones);
    // Labels that do not parse as chords are kept as they are. Chords are respelled with the
    // accidentals the transposed chart uses at their time.
    const auto move = [&](const std::string& label, double seconds) {
        const auto symbol = ChordSymbol::parse(label);
        return symbol.isChord()
                   ? symbol.transposed(semitones).name(ChordSymbol::Style::harte, chart.accidentalsAt(seconds))
                   : label;
    };
    auto moved = analysis;
    for (auto& chord : moved.chords)
    {
        chord.label = move(chord.label, chord.startSeconds);
        if (chord.rootPitchClass >= 0)
            chord.rootPitchClass = ((chord.rootPitchClass + semitones) % 12 + 12) % 12;
        for (auto& alternative : chord.alternatives)
            alternative.label = move(alternative.label, chord.startSeconds);
    }
    return moved;
}

juce::File ChordExport::transposedFile(const juce::File& file, int semitones)
{
    // Example: "song.lab" with −2 gives "song (Key -2).lab", and with 3 gives "song (Key +3).lab".
    return file.getSiblingFile(file.getFileNameWithoutExtension() + " (Key " + (semitones > 0 ? "+" : "")
                               + juce::String(semitones) + ")" + file.getFileExtension());
}

bool ChordExport::write(const ChordAnalysis& analysis, const juce::String& sourceName, const juce::File& target,
                        juce::String& error, int semitones)
{
    const auto writeSet = [&](const ChordAnalysis& chords, int chartSemitones, const juce::File& file) {
        const auto extension = file.getFileExtension().toLowerCase();
        const auto writeLab = [&](const juce::File& f) { return writeWhole(f, ResultWriter::toLab(chords), error); };
        const auto writeJson = [&](const juce::File& f) {
            return writeWhole(f, ResultWriter::toJson(chords, sourceName, false), error);
        };
        const auto writeChordPro = [&](const juce::File& f) {
            // ChordPro and MusicXML are built from the untransposed analysis and transpose by
            // chartSemitones themselves. The lab, JSON and MIDI writers instead take the already
            // transposed chords.
            return writeWhole(f, toChordPro(analysis, sourceName, chartSemitones), error);
        };
        const auto writeMusicXml = [&](const juce::File& f) {
            return writeWhole(f, toMusicXml(analysis, sourceName, chartSemitones), error);
        };
        const auto writeMidi = [&](const juce::File& f) {
            juce::MemoryOutputStream midi;
            toMidi(chords).writeTo(midi);
            juce::String reason;
            const bool written = OutputFile::write(f, midi.getData(), midi.getDataSize(), reason);
            return writeWhole(f, written, reason, error);
        };
        if (extension == ".lab")
            return writeLab(file);
        if (extension == ".json")
            return writeJson(file);
        if (extension == ".mid" || extension == ".midi")
            return writeMidi(file);
        if (extension == ".cho" || extension == ".chordpro")
            return writeChordPro(file);
        if (extension == ".musicxml" || extension == ".xml")
            return writeMusicXml(file);
        // Any other extension writes all five formats beside the target, stopping at the first
        // that fails.
        return writeLab(file.withFileExtension("lab")) && writeJson(file.withFileExtension("json"))
               && writeMidi(file.withFileExtension("mid")) && writeChordPro(file.withFileExtension("cho"))
               && writeMusicXml(file.withFileExtension("musicxml"));
    };
    if (! writeSet(analysis, 0, target))
        return false;
    // The transposed set is written only after the plain set has succeeded, to the sibling files
    // named by transposedFile().
    return semitones == 0 || writeSet(transposed(analysis, semitones), semitones, transposedFile(target, semitones));
}
