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
            if (onsets.empty() || std::abs(onsets.back().first - event->message.getTimeStamp()) > 1.0e-6)
                onsets.push_back({ event->message.getTimeStamp(), {} });
            onsets.back().second.push_back(event->message.getNoteNumber());
            ASSERT_NE(event->noteOffObject, nullptr);
            const auto end = event->noteOffObject->message.getTimeStamp();
            EXPECT_NEAR(end, event->message.getTimeStamp() < 1.0 ? 1.5 : 4.0, 0.002);
        }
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
            EXPECT_EQ(clicks[i].second == 76, analysis.beats[i].positionInBar == 1);
        }
    }
}

TEST(ChordExport, WritesByExtensionAndAllThreeOtherwise)
{
    TestAudioFiles::TemporaryDirectory directory;
    const auto analysis = makeAnalysis(true);
    juce::String error;

    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("a.lab"), error)) << error;
    EXPECT_EQ(directory.getFile("a.lab").loadFileAsString(),
              "0.000000\t1.500000\tC:maj\n1.500000\t2.250000\tN\n2.250000\t4.000000\tG:7\n");
    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("b.mid"), error)) << error;
    EXPECT_TRUE(directory.getFile("b.mid").loadFileAsString().startsWith("MThd"));
    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("c.json"), error)) << error;
    EXPECT_TRUE(juce::JSON::parse(directory.getFile("c.json").loadFileAsString()).isObject());

    ASSERT_TRUE(ChordExport::write(analysis, "song.wav", directory.getFile("all"), error)) << error;
    for (const auto* name : { "all.lab", "all.json", "all.mid" })
        EXPECT_TRUE(directory.getFile(name).existsAsFile()) << name;

    // A place that cannot be written (a file where a folder should be): the reason names
    // the file, and nothing is left behind.
    const auto plainFile = directory.getFile("plain.txt");
    ASSERT_TRUE(plainFile.replaceWithText("x"));
    EXPECT_FALSE(ChordExport::write(analysis, "song.wav", plainFile.getChildFile("x.lab"), error));
    EXPECT_TRUE(error.contains("x.lab")) << error;
    EXPECT_EQ(plainFile.loadFileAsString(), "x");
}
}
