/*
 * Checks ChordExport's conversions of a ChordAnalysis: chordNotes turns a Harte-style label into
 * block-chord MIDI note numbers, toMidi writes a three-track file with chords on track 1 and beat
 * clicks on track 2, and write picks the format from the file's extension. Files are read back
 * with JUCE's MidiFile and JSON parser and compared with the analysis they came from, in seconds
 * or in ticks. A song with a slowing tempo and a bar of 3 checks that the file's tempo map keeps
 * its quarters on the song's beats.
 */
#include "app/ChordExport.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
struct NotesCase
{
    const char* label;
    std::vector<int> notes;
};

TEST(ChordExport, ChordLabelsBecomeBlockChords)
{
    // Roots sit between 48 and 59, stacked by quality: maj 0, 4, 7; min 0, 3, 7; 7 and min7 add
    // 10. The /3 bass leaves C:maj's notes unchanged, and N, an empty label or an unknown root
    // letter gives no notes.
    const std::vector<NotesCase> cases {
        { "C:maj", { 48, 52, 55 } },
        { "A:min7", { 57, 60, 64, 67 } },
        { "G:7", { 55, 59, 62, 65 } },
        { "Bb:maj", { 58, 62, 65 } },
        { "F#:min", { 54, 57, 61 } },
        { "C:maj/3", { 48, 52, 55 } },
        { "N", {} },
        { "", {} },
        { "H:maj", {} },
    };
    for (const auto& notesCase : cases)
        EXPECT_EQ(ChordExport::chordNotes(notesCase.label), notesCase.notes) << notesCase.label;
}

ChordAnalysis makeAnalysis(bool withBeats)
{
    ChordAnalysis analysis;
    analysis.durationSeconds = 4.0;
    // Four seconds: C:maj, a no-chord gap from 1.5 to 2.25 s, then G:7.
    const std::tuple<double, double, const char*> chords[] = { { 0.0, 1.5, "C:maj" },
                                                               { 1.5, 2.25, "N" },
                                                               { 2.25, 4.0, "G:7" } };
    for (const auto& [start, end, label] : chords)
    {
        ChordAnalysis::Chord chord;
        chord.startSeconds = start;
        chord.endSeconds = end;
        chord.label = label;
        analysis.chords.push_back(chord);
    }
    if (withBeats)
    {
        analysis.hasBeatGrid = true;
        analysis.tempoBpm = 100.0f;
        analysis.beatsPerBar = 3;
        // Six beats in 3 at 100 BPM, 0.6 s apart, with positions 1, 2, 3, 1, 2, 3.
        for (int i = 0; i < 6; ++i)
            analysis.beats.push_back({ 0.6 * i, i % 3 + 1 });
    }
    return analysis;
}

TEST(ChordExport, MidiFileReadsBackWithTheChordsAndBeatsAtTheirTimes)
{
    for (const bool withBeats : { true, false })
    {
        SCOPED_TRACE(withBeats ? "with beats" : "without beats");
        const auto analysis = makeAnalysis(withBeats);
        juce::MemoryOutputStream bytes;
        ASSERT_TRUE(ChordExport::toMidi(analysis).writeTo(bytes));

        juce::MidiFile file;
        juce::MemoryInputStream in(bytes.getData(), bytes.getDataSize(), false);
        ASSERT_TRUE(file.readFrom(in));
        file.convertTimestampTicksToSeconds();
        // Three tracks even without beats; then the beat track holds no clicks.
        ASSERT_EQ(file.getNumTracks(), 3);

        // One block chord per segment: all its notes start together at the segment's start
        // and end at its end; the no-chord sounds nothing.
        std::vector<std::pair<double, std::vector<int>>> onsets;
        const auto& chordTrack = *file.getTrack(1);
        for (int i = 0; i < chordTrack.getNumEvents(); ++i)
        {
            const auto* event = chordTrack.getEventPointer(i);
            if (! event->message.isNoteOn())
                continue;
            // Note-ons within a microsecond of each other count as one chord.
            if (onsets.empty() || std::abs(onsets.back().first - event->message.getTimeStamp()) > 1.0e-6)
                onsets.push_back({ event->message.getTimeStamp(), {} });
            onsets.back().second.push_back(event->message.getNoteNumber());
            ASSERT_NE(event->noteOffObject, nullptr);
            const auto end = event->noteOffObject->message.getTimeStamp();
            // Notes starting before 1 s belong to C:maj, which ends at 1.5 s; the rest belong to
            // G:7, ending at 4.0 s.
            EXPECT_NEAR(end, event->message.getTimeStamp() < 1.0 ? 1.5 : 4.0, 0.002);
        }
        // Two onsets, since the N segment from 1.5 to 2.25 s plays nothing.
        ASSERT_EQ(onsets.size(), 2u);
        EXPECT_NEAR(onsets[0].first, 0.0, 0.002);
        EXPECT_EQ(onsets[0].second, (std::vector<int> { 48, 52, 55 }));
        EXPECT_NEAR(onsets[1].first, 2.25, 0.002);
        EXPECT_EQ(onsets[1].second, (std::vector<int> { 55, 59, 62, 65 }));

        // The beats: a click each, the downbeats higher.
        std::vector<std::pair<double, int>> clicks;
        const auto& beatTrack = *file.getTrack(2);
        for (int i = 0; i < beatTrack.getNumEvents(); ++i)
            if (beatTrack.getEventPointer(i)->message.isNoteOn())
                clicks.push_back({ beatTrack.getEventPointer(i)->message.getTimeStamp(),
                                   beatTrack.getEventPointer(i)->message.getNoteNumber() });
        ASSERT_EQ(clicks.size(), analysis.beats.size());
        for (size_t i = 0; i < clicks.size(); ++i)
        {
            EXPECT_NEAR(clicks[i].first, analysis.beats[i].seconds, 0.002);
            // Note 76 marks a click exactly when its beat is a downbeat.
            EXPECT_EQ(clicks[i].second == 76, analysis.beats[i].positionInBar == 1);
        }
    }
}

// A song that slows down, with a bar of 3 between bars of 4: the file's quarters are the
// song's beats, so its bars stay with the song's instead of drifting away.
TEST(ChordExport, MidiTempoMapFollowsTheBeats)
{
    ChordAnalysis analysis;
    analysis.hasBeatGrid = true;
    analysis.tempoBpm = 100.0f;
    analysis.beatsPerBar = 4;
    // Fifteen beats from 0.37 s, the first gap 0.5 s and each next one 3% longer: 0.37, 0.87,
    // 1.385, 1.915, 2.462, 3.025 s and on.
    double t = 0.37;
    double beat = 0.5;
    for (int beats : { 4, 3, 4, 4 })
        for (int b = 1; b <= beats; ++b, t += beat, beat *= 1.03)
            analysis.beats.push_back({ t, b });
    analysis.durationSeconds = t;
    analysis.chords.push_back({ 0.0, 3.0, "C:maj", 0, 1.0f, {}, "C:maj", "I" });
    // G:maj begins at 3.0 s, between the beats at 2.462 and 3.025 s, so where it lands depends on
    // the tempo inside that beat.
    analysis.chords.push_back({ 3.0, t, "G:maj", 7, 1.0f, {}, "G:maj", "V" });

    const auto midi = ChordExport::toMidi(analysis);
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE(midi.writeTo(bytes));
    juce::MidiFile file;
    juce::MemoryInputStream in(bytes.getData(), bytes.getDataSize(), false);
    ASSERT_TRUE(file.readFrom(in));

    juce::MidiMessageSequence tempos, meters;
    file.findAllTempoEvents(tempos);
    file.findAllTimeSigEvents(meters);
    // Every gap between beats differs, so each of the 14 gaps needs its own tempo.
    EXPECT_GE(tempos.getNumEvents(), (int) analysis.beats.size() - 1) << "one per beat as the tempo changes";
    // Each click on a whole quarter, one quarter after the other.
    std::vector<double> clickTicks;
    const auto& beatTrack = *file.getTrack(2);
    for (int i = 0; i < beatTrack.getNumEvents(); ++i)
        if (beatTrack.getEventPointer(i)->message.isNoteOn())
            clickTicks.push_back(beatTrack.getEventPointer(i)->message.getTimeStamp());
    ASSERT_EQ(clickTicks.size(), analysis.beats.size());
    // Timestamps are still ticks here: consecutive clicks sit 960 ticks apart and the first lands
    // on a multiple of 960.
    for (size_t i = 1; i < clickTicks.size(); ++i)
        EXPECT_EQ(clickTicks[i] - clickTicks[i - 1], 960.0) << i;
    EXPECT_EQ(std::fmod(clickTicks[0], 960.0), 0.0);
    // The meter changes where the bar of 3 begins and back after it.
    ASSERT_EQ(meters.getNumEvents(), 3);
    int numerator = 0, denominator = 0;
    meters.getEventPointer(1)->message.getTimeSignatureInfo(numerator, denominator);
    EXPECT_EQ(numerator, 3);
    // The bar of 3 begins on the fifth beat, index 4.
    EXPECT_EQ(meters.getEventPointer(1)->message.getTimeStamp(), clickTicks[4]);

    // Read by the file's own clock, every beat and chord is where the song has it.
    file.convertTimestampTicksToSeconds();
    size_t beatIndex = 0;
    for (int i = 0; i < file.getTrack(2)->getNumEvents(); ++i)
    {
        const auto& message = file.getTrack(2)->getEventPointer(i)->message;
        if (message.isNoteOn())
        {
            EXPECT_NEAR(message.getTimeStamp(), analysis.beats[beatIndex++].seconds, 0.001);
        }
    }
    const auto& chordTrack = *file.getTrack(1);
    double lastChordStart = -1.0;
    for (int i = 0; i < chordTrack.getNumEvents(); ++i)
        if (chordTrack.getEventPointer(i)->message.isNoteOn())
            lastChordStart = chordTrack.getEventPointer(i)->message.getTimeStamp();
    EXPECT_NEAR(lastChordStart, 3.0, 0.001);
}

TEST(ChordExport, WritesByExtensionAndAllFiveOtherwise)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto analysis = makeAnalysis(true);
    juce::String error;

    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("a.lab"), error)) << error;
    // One line per chord, the no-chord included: start and end with six decimals, then the label,
    // tab-separated.
    EXPECT_EQ(directory.getFile("a.lab").loadFileAsString(),
              "0.000000\t1.500000\tC:maj\n1.500000\t2.250000\tN\n2.250000\t4.000000\tG:7\n");
    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("b.mid"), error)) << error;
    // A standard MIDI file starts with its MThd header chunk.
    EXPECT_TRUE(directory.getFile("b.mid").loadFileAsString().startsWith("MThd"));
    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("c.json"), error)) << error;
    EXPECT_TRUE(juce::JSON::parse(directory.getFile("c.json").loadFileAsString()).isObject());

    // Without an extension, all five formats are written under that name.
    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("all"), error)) << error;
    for (const auto* name : { "all.lab", "all.json", "all.mid", "all.cho", "all.musicxml" })
        EXPECT_TRUE(directory.getFile(name).existsAsFile()) << name;

    // A place that cannot be written (a file where a folder should be): the reason names
    // the file, and nothing is left behind.
    const auto plainFile = directory.getFile("plain.txt");
    ASSERT_TRUE(plainFile.replaceWithText("x"));
    // plain.txt is a file, so nothing can be created beneath it; the error names the target and
    // plain.txt keeps its text.
    EXPECT_FALSE(ChordExport::write(analysis, "song.wav", plainFile.getChildFile("x.lab"), error));
    EXPECT_TRUE(error.contains("x.lab")) << error;
    EXPECT_EQ(plainFile.loadFileAsString(), "x");
}
}
