/*
 * Checks that one ChordChart built from a hand-made song gives the same bars in the on-screen
 * view, the ChordPro and MusicXML text and the exported files. makeSong supplies a two-beat pickup
 * and five bars, one of them of three beats, with chords spelt in sharps. The helpers read the
 * ChordPro grid and the MusicXML harmonies back into one string per bar, to be compared with
 * ChordChartView::barText. Further tests cover the row layout, the highlight and loop colours,
 * clicks that report a bar's start, and transposed export.
 */
#include "app/ChordChartView.h"
#include "app/ChordExport.h"
#include "support/TestMouseEvents.h"
#include "output/ChartWriter.h"

#include <gtest/gtest.h>

namespace
{
// Bars of 4, 3, 4, 4 and 4 beats, 0.5 s each, from 1.0 s; before that a pickup of two beats.
ChordAnalysis makeSong()
{
    ChordAnalysis analysis;
    analysis.hasBeatGrid = true;
    analysis.tempoBpm = 120.0f;
    analysis.beatsPerBar = 4;
    double t = 0.0;
    // Pickup beats 3 and 4 fall at 0.0 and 0.5 s, so the first downbeat, beat index 2, falls at
    // 1.0 s.
    for (int b = 3; b <= 4; ++b, t += 0.5)
        analysis.beats.push_back({ t, b });
    analysis.firstDownbeat = 2;
    // Bars then run 1.0–3.0, 3.0–4.5 (the bar of 3), 4.5–6.5, 6.5–8.5 and 8.5–10.5 s, leaving t,
    // and so the duration, at 10.5.
    for (int beats : { 4, 3, 4, 4, 4 })
        for (int b = 1; b <= beats; ++b, t += 0.5)
            analysis.beats.push_back({ t, b });
    analysis.durationSeconds = t;
    // The pickup holds N, bar 1 A:min7, bar 2 D#:maj then A#:7/3, bars 3 and 4 G#:maj7 each (the
    // second shown as "%"), and bar 5 C:min then F#:hdim7.
    const std::pair<double, const char*> chords[] = {
        { 0.0, "N" },       { 1.0, "A:min7" },  { 3.0, "D#:maj" }, { 4.0, "A#:7/3" },
        { 4.5, "G#:maj7" }, { 6.5, "G#:maj7" }, { 8.5, "C:min" },  { 9.5, "F#:hdim7" },
    };
    for (const auto& [start, label] : chords)
    {
        // Each chord ends where the next starts; the last keeps t, 10.5 s.
        if (! analysis.chords.empty())
            analysis.chords.back().endSeconds = start;
        analysis.chords.push_back({ start, t, label, 0, 1.0f, {}, label, "" });
    }
    return analysis;
}

// The grid's bars as ChordPro readers see them: cells between bar lines, "." holding on.
std::vector<juce::String> chordProBars(const juce::String& text)
{
    std::vector<juce::String> bars;
    bool inGrid = false;
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        if (line == "{start_of_grid}")
            inGrid = true;
        else if (line == "{end_of_grid}")
            inGrid = false;
        else if (inGrid)
        {
            // For example "| Bm7 . . . |" yields the one bar "Bm7" once empty tokens and "." holds
            // are dropped; a cell left with no names adds no bar.
            auto cells = juce::StringArray::fromTokens(line, "|", "");
            for (auto& cell : cells)
            {
                auto names = juce::StringArray::fromTokens(cell, " ", "");
                names.removeEmptyStrings();
                names.removeString(".");
                if (! names.isEmpty())
                    bars.push_back(names.joinIntoString(" "));
            }
        }
    }
    return bars;
}

// A <harmony> written back as a lead sheet writes it: root, the kind's text, "/bass".
juce::String harmonyName(const juce::XmlElement& harmony)
{
    const auto* kind = harmony.getChildByName("kind");
    // A no-chord harmony carries its name only in the kind's text attribute.
    if (kind->getAllSubText() == "none")
        return kind->getStringAttribute("text");
    const auto note = [](const juce::XmlElement& e, const juce::String& prefix) {
        const auto alter = e.getChildElementAllSubText(prefix + "-alter", "0").getIntValue();
        // The step plus one sign per unit of alter: step E with alter -1 gives "Eb", with alter 2
        // "E##".
        return e.getChildElementAllSubText(prefix + "-step", {})
               + juce::String::repeatedString(alter < 0 ? "b" : "#", std::abs(alter));
    };
    auto name = note(*harmony.getChildByName("root"), "root") + kind->getStringAttribute("text");
    if (const auto* bass = harmony.getChildByName("bass"))
        name << "/" << note(*bass, "bass");
    return name;
}

TEST(ChordChartView, ViewChordProAndMusicXmlShowTheSameBarsFromOneModel)
{
    // The same comparisons with no transposition, two semitones up and three down.
    for (const int semitones : { 0, 2, -3 })
    {
        SCOPED_TRACE(semitones);
        auto chart = ChordChart::build(makeSong());
        chart.setTransposition(semitones);
        ChordChartView view;
        view.setSize(600, 300);
        view.setChart(chart);
        const auto& bars = chart.getBars();
        // The pickup plus the five bars of makeSong.
        ASSERT_EQ(bars.size(), 6u);

        // ChordPro: one grid entry per bar, "%" as in the view.
        const auto chordPro = ChartWriter::toChordPro(chart, "song");
        EXPECT_TRUE(chordPro.startsWith("{title: song}\n"));
        EXPECT_TRUE(chordPro.contains("{tempo: 120}\n{time: 4/4}\n"));
        const auto gridBars = chordProBars(chordPro);
        ASSERT_EQ(gridBars.size(), bars.size());
        for (int i = 0; i < (int) bars.size(); ++i)
            EXPECT_EQ(gridBars[(size_t) i], view.barText(i)) << "bar " << i;

        // MusicXML: one measure per bar, the pickup implicit, meters where they change, one
        // harmony per chord of the bar (repeats written out).
        const auto xml = juce::parseXML(ChartWriter::toMusicXml(chart, "song"));
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getTagName(), "score-partwise");
        const auto* part = xml->getChildByName("part");
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->getNumChildElements(), (int) bars.size());
        for (int i = 0; i < (int) bars.size(); ++i)
        {
            SCOPED_TRACE(i);
            const auto* measure = part->getChildElement(i);
            EXPECT_EQ(measure->getIntAttribute("number"), bars[(size_t) i].number);
            juce::StringArray names;
            int duration = 0;
            for (const auto* element : measure->getChildIterator())
            {
                if (element->hasTagName("harmony"))
                    names.add(harmonyName(*element));
                if (element->hasTagName("note"))
                    duration += element->getChildElementAllSubText("duration", {}).getIntValue();
            }
            // The notes' durations add up to the bar's beat count, e.g. 3 for the bar of 3.
            EXPECT_EQ(duration, bars[(size_t) i].beats);
            // MusicXML writes a "%" bar's harmonies out in full, so they are compared with the bar
            // before it.
            const auto shown = view.barText(i) == "%" ? view.barText(i - 1) : view.barText(i);
            EXPECT_EQ(names.joinIntoString(" "), shown);
        }
        EXPECT_TRUE(part->getChildElement(0)->getBoolAttribute("implicit"));
        // Child 2 is the bar of 3, where the meter first changes from 4.
        const auto* secondBar = part->getChildElement(2);
        ASSERT_NE(secondBar->getChildByName("attributes"), nullptr);
        EXPECT_EQ(
            secondBar->getChildByName("attributes")->getChildByName("time")->getChildElementAllSubText("beats", {}),
            "3");
    }
}

TEST(ChordChartView, BarsAsMusiciansWriteThemWithRepeatsAndTheirNumbers)
{
    ChordChartView view;
    view.setSize(600, 300);
    view.setChart(ChordChart::build(makeSong()));
    // Sharps come out as flats and Harte qualities as lead-sheet names: D# as Eb, A#:7/3 as Bb7/D
    // with its third in the bass, F#:hdim7 as Gbm7b5, and the repeated Abmaj7 as "%".
    const juce::StringArray expected { "N.C.", "Am7", "Eb Bb7/D", "Abmaj7", "%", "Cm Gbm7b5" };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(view.barText(i), expected[i]) << "bar " << i;
    // Harte style keeps the qualities and the bass degree but still spells the roots with flats.
    view.setStyle(ChordChart::Style::harte);
    EXPECT_EQ(view.barText(2), "Eb:maj Bb:7/3");

    // A pickup row, then rows of four: the second row starts with bar 5.
    EXPECT_EQ(view.barBounds(0).getY(), 0);
    EXPECT_EQ(view.barBounds(1).getY(), view.barBounds(4).getY());
    EXPECT_GT(view.barBounds(5).getY(), view.barBounds(4).getY());
    EXPECT_EQ(view.barBounds(5).getX(), 0);
    EXPECT_GE(view.nameFontHeight(), 14.0f) << "names large enough to read";
}

TEST(ChordChartView, HighlightFollowsPlaybackAndClicksAskForTheBarsStart)
{
    ChordChartView view;
    view.setSize(600, 300);
    view.setChart(ChordChart::build(makeSong()));
    // 3.2 s lies in bar 2, 3.0–4.5 s; a negative position highlights no bar, reported as -1.
    view.setPlayPosition(3.2);
    EXPECT_EQ(view.getHighlightedBar(), 2);
    view.setPlayPosition(-1.0);
    EXPECT_EQ(view.getHighlightedBar(), -1);

    double asked = -1.0;
    view.onBarClicked = [&](double seconds) { asked = seconds; };
    auto* content = view.getViewedComponent();
    // Clicking the middle of bar 3, which runs 4.5–6.5 s, reports the bar's start rather than a
    // time under the pointer.
    const auto centre = view.barBounds(3).getCentre().toFloat();
    content->mouseDown(TestMouseEvents::makeEvent(*content, centre));
    EXPECT_DOUBLE_EQ(asked, 4.5);

    // The highlighted bar is painted in its own colour, the loop shaded.
    view.setPlayPosition(4.6);
    view.setLoop({ 6.5, 8.5 });
    const auto image = content->createComponentSnapshot(content->getLocalBounds());
    const auto played = image.getPixelAt(view.barBounds(3).getRight() - 6, view.barBounds(3).getBottom() - 3);
    const auto looped = image.getPixelAt(view.barBounds(4).getRight() - 12, view.barBounds(4).getBottom() - 3);
    const auto plain = image.getPixelAt(view.barBounds(5).getRight() - 12, view.barBounds(5).getBottom() - 3);
    EXPECT_GT(played.getRed(), played.getBlue() + 40) << "yellow";
    EXPECT_GT(looped.getBlue(), looped.getRed() + 20) << "blue";
    // Equal red and blue means no tint either way.
    EXPECT_EQ(plain.getRed(), plain.getBlue()) << "neither";
}

TEST(ChordChartView, TransposedExportWritesBothFilesWithTheChartsSpelling)
{
    juce::TemporaryFile folder;
    const auto directory = folder.getFile();
    ASSERT_TRUE(directory.createDirectory());
    juce::String error;
    // The trailing 2 transposes up two semitones; the untransposed files keep the plain name and
    // the transposed set adds "(Key +2)".
    ASSERT_TRUE(ChordExport::write(makeSong(), "song.wav", directory.getChildFile("all"), error, 2)) << error;
    for (const auto* name : { "all.lab", "all.cho", "all.musicxml", "all (Key +2).lab", "all (Key +2).json",
                              "all (Key +2).mid", "all (Key +2).cho", "all (Key +2).musicxml" })
        EXPECT_TRUE(directory.getChildFile(name).existsAsFile()) << name;
    const auto lab = directory.getChildFile("all (Key +2).lab").loadFileAsString();
    // A:min7 up two is B:min7 and A#:7/3 becomes C:7/3 with the bass still the third; N stays N.
    EXPECT_TRUE(lab.contains("\tB:min7\n")) << lab;
    EXPECT_TRUE(lab.contains("\tF:maj\n")) << "D# + 2 is F";
    EXPECT_TRUE(lab.contains("\tC:7/3\n"));
    EXPECT_TRUE(lab.contains("\tN\n"));
    EXPECT_TRUE(directory.getChildFile("all.lab").loadFileAsString().contains("\tA#:7/3\n"))
        << "the analysed file stays";
    const auto chordPro = directory.getChildFile("all (Key +2).cho").loadFileAsString();
    EXPECT_TRUE(chordPro.contains("{comment: transposed +2 semitones}"));
    // Bar 1's B minor seventh fills four beats: one name, then three holds.
    EXPECT_TRUE(chordPro.contains("| Bm7 . . . |"));
    directory.deleteRecursively();
}
}
