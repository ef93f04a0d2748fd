#include "core/ChordChart.h"

#include <gtest/gtest.h>

namespace
{
// Beats 0.5 s apart; `meter` lists the beats of each bar, `pickup` beats come first.
ChordAnalysis songWithBars(const std::vector<int>& meter, int pickup = 0)
{
    ChordAnalysis analysis;
    analysis.hasBeatGrid = true;
    analysis.tempoBpm = 120.0f;
    double t = 1.0;
    for (int b = 0; b < pickup; ++b, t += 0.5)
        analysis.beats.push_back({ t, meter.front() - pickup + b + 1 });
    analysis.firstDownbeat = pickup;
    for (auto beats : meter)
        for (int b = 1; b <= beats; ++b, t += 0.5)
            analysis.beats.push_back({ t, b });
    analysis.durationSeconds = t + 1.0;
    return analysis;
}

void addChord(ChordAnalysis& analysis, double start, const std::string& label)
{
    if (! analysis.chords.empty())
        analysis.chords.back().endSeconds = start;
    analysis.chords.push_back({ start, analysis.durationSeconds, label, 0, 1.0f, {}, label, "" });
}

std::string barText(const ChordChart& chart, const ChordChart::Bar& bar)
{
    if (bar.repeatsPrevious)
        return "%";
    std::string text;
    for (const auto& slot : bar.chords)
        text += (text.empty() ? "" : " ") + chart.name(slot) + "@" + std::to_string(slot.beat);
    return text;
}

TEST(ChordChart, BarsOfThreeAndFourBeatsWithOneOrTwoChords)
{
    // Bars: 4/4 at 1.0, 3/4 at 3.0, 4/4 at 4.5, 4/4 at 6.5, 3/4 at 8.5.
    auto analysis = songWithBars({ 4, 3, 4, 4, 3 });
    addChord(analysis, 0.0, "N");
    addChord(analysis, 1.0, "A:min7");
    addChord(analysis, 3.0, "F:maj");
    addChord(analysis, 4.0, "G:7"); // beat 3 of the 3/4 bar
    addChord(analysis, 4.5, "C:maj/3");
    addChord(analysis, 5.5, "G:maj"); // beat 3 of the bar at 4.5
    addChord(analysis, 6.5, "C:maj/3");
    addChord(analysis, 7.5, "G:maj");
    addChord(analysis, 8.5, "A#:7");
    addChord(analysis, 9.0, "A:min"); // one beat of Bb7, then two of Am
    addChord(analysis, 9.8, "F:maj"); // within the last beat: not a chord of the chart

    const auto chart = ChordChart::build(analysis);
    const auto& bars = chart.getBars();
    ASSERT_EQ(bars.size(), 5u);
    const std::vector<int> beats { 4, 3, 4, 4, 3 };
    const std::vector<std::string> texts { "Am7@0", "F@0 G7@2", "C/E@0 G@2", "%", "Bb7@0 Am@1" };
    for (size_t i = 0; i < bars.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].number, (int) i + 1);
        EXPECT_EQ(bars[i].beats, beats[i]);
        EXPECT_EQ(barText(chart, bars[i]), texts[i]);
    }
    EXPECT_DOUBLE_EQ(bars[1].startSeconds, 3.0);
    EXPECT_DOUBLE_EQ(bars[1].endSeconds, 4.5);
    EXPECT_DOUBLE_EQ(bars[4].endSeconds, 10.0); // the last bar ends a beat after its last beat
    EXPECT_EQ(chart.getBeatsPerBar(), 4);
    EXPECT_EQ(chart.barAt(0.0), 0);
    EXPECT_EQ(chart.barAt(4.49), 1);
    EXPECT_EQ(chart.barAt(4.5), 2);
    EXPECT_EQ(chart.barAt(99.0), 4);
}

TEST(ChordChart, TranspositionAndKeyChooseOneSpelling)
{
    auto analysis = songWithBars({ 4, 4, 4 });
    addChord(analysis, 1.0, "E:maj");
    addChord(analysis, 3.0, "C#:min");
    addChord(analysis, 5.0, "B:7");
    auto chart = ChordChart::build(analysis);
    const auto names = [&] {
        std::string text;
        for (const auto& bar : chart.getBars())
            text += chart.name(bar.chords.front()) + " ";
        return text;
    };
    EXPECT_EQ(names(), "E C#m B7 ");
    chart.setTransposition(-1);
    EXPECT_EQ(names(), "Eb Cm Bb7 ");
    chart.setTransposition(7);
    EXPECT_EQ(names(), "B G#m F#7 ");
    EXPECT_EQ(chart.name(chart.getBars().front().chords.front(), ChordChart::Style::harte), "B:maj");
    // A key in flats spells the same chords with flats.
    chart.setTransposition(0);
    chart.setKey(3, false);
    EXPECT_EQ(names(), "E Dbm B7 ");
    EXPECT_EQ(chart.keyName(), "Eb");
    chart.setKey(-1, false);
    EXPECT_EQ(chart.keyName(), "");

    // The analysis' key is the chart's from the start: C# minor in sharps, moved along.
    analysis.key.tonicPitchClass = 1;
    analysis.key.minor = true;
    auto keyed = ChordChart::build(analysis);
    EXPECT_EQ(keyed.keyName(), "C#m");
    EXPECT_EQ(keyed.getAccidentals(), ChordChart::Accidentals::sharps);
    // Up two: D#/Eb minor has six accidentals either way; the chords' F# and C# say sharps.
    keyed.setTransposition(2);
    EXPECT_EQ(keyed.keyName(), "D#m");
    EXPECT_EQ(keyed.getAccidentals(), ChordChart::Accidentals::sharps);
    keyed.setTransposition(1);
    EXPECT_EQ(keyed.keyName(), "Dm");
    EXPECT_EQ(keyed.getAccidentals(), ChordChart::Accidentals::flats);

    // A stretch in another key is spelled in that key: the same C# minor chord as Dbm in
    // a passage in Ab major.
    ChordAnalysis::Key local;
    local.startSeconds = 2.5;
    local.endSeconds = 4.5;
    local.tonicPitchClass = 8;
    analysis.keys = { local };
    const auto stretched = ChordChart::build(analysis);
    EXPECT_EQ(stretched.name(stretched.getBars()[0].chords.front()), "E");
    EXPECT_EQ(stretched.name(stretched.getBars()[1].chords.front()), "Dbm");
    EXPECT_EQ(stretched.name(stretched.getBars()[2].chords.front()), "B7");
    EXPECT_EQ(stretched.accidentalsAt(3.0), ChordChart::Accidentals::flats);
    EXPECT_EQ(stretched.accidentalsAt(5.0), ChordChart::Accidentals::sharps);
}

TEST(ChordChart, PickupBarStandsAloneAndRowsHoldFourBars)
{
    auto analysis = songWithBars({ 4, 4, 4, 4, 4, 4 }, 2);
    addChord(analysis, 0.0, "G:maj");
    const auto chart = ChordChart::build(analysis);
    const auto& bars = chart.getBars();
    ASSERT_EQ(bars.size(), 7u);
    EXPECT_EQ(bars[0].number, 0);
    EXPECT_EQ(bars[0].beats, 2);
    EXPECT_FALSE(bars[1].repeatsPrevious); // the pickup is not a bar to repeat
    EXPECT_TRUE(bars[2].repeatsPrevious);
    const auto rows = chart.rows(4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::vector<int>({ 0 }));
    EXPECT_EQ(rows[1], std::vector<int>({ 1, 2, 3, 4 }));
    EXPECT_EQ(rows[2], std::vector<int>({ 5, 6 }));
    EXPECT_EQ(chart.rows(3).size(), 3u);
}

TEST(ChordChart, WithoutBeatsTheBarsAreTwoSecondsLong)
{
    ChordAnalysis analysis;
    analysis.durationSeconds = 7.0;
    addChord(analysis, 0.0, "C:maj");
    addChord(analysis, 3.0, "D:min");
    const auto chart = ChordChart::build(analysis);
    const auto& bars = chart.getBars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(barText(chart, bars[0]), "C@0");
    EXPECT_EQ(barText(chart, bars[1]), "C@0 Dm@2");
    EXPECT_EQ(barText(chart, bars[2]), "Dm@0");
    EXPECT_EQ(barText(chart, bars[3]), "%");
    EXPECT_DOUBLE_EQ(chart.getTempoBpm(), 120.0);
    EXPECT_EQ(ChordChart::build(ChordAnalysis {}).barAt(1.0), -1);
}
}
