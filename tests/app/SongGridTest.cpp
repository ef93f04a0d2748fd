/*
 * Tests SongGrid's static helpers and ChordTimeline's lookups. The SongGrid helpers run against
 * ChordAnalysis values built by withBeats and withKey. withBeats places one beat every 0.5 s with
 * the given positions in the bar, and sets hasBeatGrid only when there are positions. withKey sets
 * the key on a copy of an analysis. The cases expect infoLine to join tempo, meter, tuning and key
 * with a separator, beatMarks to number bars, transposeRoot to wrap pitch classes, and indexAt,
 * previousChange and nextChange to locate chords around a time.
 */
#include "app/ChordTimeline.h"
#include "app/SongGrid.h"

#include <gtest/gtest.h>

namespace
{
ChordAnalysis withBeats(std::vector<int> positions, float tempo, int beatsPerBar, float tuning)
{
    ChordAnalysis analysis;
    analysis.hasBeatGrid = ! positions.empty();
    for (size_t i = 0; i < positions.size(); ++i)
        analysis.beats.push_back({ 0.5 * (double) i, positions[i] });
    analysis.tempoBpm = tempo;
    analysis.beatsPerBar = beatsPerBar;
    analysis.tuningFrequencyHz = tuning;
    return analysis;
}

ChordAnalysis withKey(ChordAnalysis analysis, int tonic, bool minor, const char* name)
{
    analysis.key.tonicPitchClass = tonic;
    analysis.key.minor = minor;
    analysis.key.name = name;
    return analysis;
}

struct InfoCase
{
    ChordAnalysis analysis;
    const char* expected;
};

TEST(SongGrid, InfoLineShowsTempoMeterAndTuning)
{
    // Tempo is rounded to a whole BPM (120.6 gives 121, 89.4 gives 89) and tuning is shown to one
    // decimal (439.64 gives 439.6, 441.25 gives 441.2).
    const std::vector<InfoCase> cases {
        { withBeats({ 1, 2, 3 }, 120.6f, 3, 439.64f), "121 BPM \xc2\xb7 3/4 \xc2\xb7 A4 = 439.6 Hz" },
        { withBeats({ 1, 2, 3, 4 }, 89.4f, 4, 440.0f), "89 BPM \xc2\xb7 4/4 \xc2\xb7 A4 = 440.0 Hz" },
        // Beats without a meter: the meter is left out, not shown as "0/4".
        { withBeats({ 0, 0, 0 }, 100.0f, 0, 441.25f), "100 BPM \xc2\xb7 A4 = 441.2 Hz" },
        // No beats: nothing at all, even with a tuning.
        { withBeats({}, 0.0f, 0, 440.0f), "" },
        { withKey(withBeats({ 1, 2, 3, 4 }, 112.0f, 4, 440.0f), 5, false, "F major"),
          "112 BPM \xc2\xb7 4/4 \xc2\xb7 A4 = 440.0 Hz \xc2\xb7 Key: F major" },
        // No key found (silence): no key part.
        { withKey(withBeats({ 1, 2 }, 90.0f, 4, 440.0f), -1, false, ""), "90 BPM \xc2\xb7 4/4 \xc2\xb7 A4 = 440.0 Hz" },
    };
    for (const auto& infoCase : cases)
        EXPECT_EQ(SongGrid::infoLine(infoCase.analysis), juce::String::fromUTF8(infoCase.expected));
}

TEST(SongGrid, BarsAreNumberedFromTheFirstDownbeat)
{
    // A pickup beat, then two bars of three.
    const auto marks = SongGrid::beatMarks(withBeats({ 3, 1, 2, 3, 1, 2 }, 120.0f, 3, 440.0f));
    // The pickup at position 3 comes before any downbeat and gets 0. Each later position 1 starts
    // a bar numbered 1, then 2, and the other beats carry 0.
    const std::vector<int> expectedBars { 0, 1, 0, 0, 2, 0 };
    ASSERT_EQ(marks.size(), expectedBars.size());
    for (size_t i = 0; i < marks.size(); ++i)
    {
        EXPECT_EQ(marks[i].barNumber, expectedBars[i]) << i;
        EXPECT_DOUBLE_EQ(marks[i].seconds, 0.5 * (double) i);
    }
    EXPECT_TRUE(SongGrid::beatMarks(withBeats({}, 0.0f, 0, 440.0f)).empty());
}

TEST(ChordTimeline, TransposedRootsWrapAroundTheOctave)
{
    // Roots wrap modulo 12: 11 + 2 = 13 gives 1, and 0 − 6 = −6 gives 6. A root of −1 comes back
    // unchanged whatever the shift.
    EXPECT_EQ(ChordTimeline::transposeRoot(11, 2), 1);
    EXPECT_EQ(ChordTimeline::transposeRoot(0, -6), 6);
    EXPECT_EQ(ChordTimeline::transposeRoot(-1, 4), -1);
}

TEST(ChordTimeline, FindsTheChordAndTheChangesAroundAPosition)
{
    ChordTimeline timeline;
    // The changes are given out of order and are sorted by time: C at 0, F at 2, G at 4.
    timeline.setChanges({ { 4.0, "G:maj", 7 }, { 0.0, "C:maj", 0 }, { 2.0, "F:maj", 5 } });
    ASSERT_EQ(timeline.getChanges().front().label, "C:maj") << "kept in time order";

    struct PositionCase
    {
        double seconds;
        int index;
        double previous, next;
    };
    // nextChange gives −1 when no change follows. At 2.1, previousChange still gives 0.0, the
    // change before the one just passed; at 2.5 it gives 2.0.
    const std::vector<PositionCase> cases {
        { 0.0, 0, 0.0, 2.0 },
        { 1.0, 0, 0.0, 2.0 },
        { 2.0, 1, 0.0, 4.0 },
        // Just after a change, "previous" reaches the one before, so presses step back.
        { 2.1, 1, 0.0, 4.0 },
        { 2.5, 1, 2.0, 4.0 },
        { 4.0, 2, 2.0, -1.0 },
        { 9.0, 2, 4.0, -1.0 },
        // A sample before a change (where a jump to it lands) counts as at it.
        { 1.99998, 0, 0.0, 4.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(timeline.indexAt(c.seconds), c.index);
        EXPECT_DOUBLE_EQ(timeline.previousChange(c.seconds), c.previous);
        EXPECT_DOUBLE_EQ(timeline.nextChange(c.seconds), c.next);
    }

    timeline.setChanges({ { 1.0, "C:maj", 0 } });
    EXPECT_EQ(timeline.indexAt(0.5), -1) << "before the first chord there is none";
}
}
