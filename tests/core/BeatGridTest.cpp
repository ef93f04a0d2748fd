/*
 * Checks BeatGrid::fill, which turns a beat engine result into the beats, tempo and meter of a
 * ChordAnalysis. The marks helper builds results whose marks are a quarter second apart at 120
 * BPM, twice the beat rate, and fill keeps every other mark as a beat. The chords in the analysis
 * do not affect which marks are kept.
 */
#include "core/BeatGrid.h"

#include "beat_engine/CkaDENZResultIf.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ResultPtr = tezHandle<CkaDENZResultIf>;

// Marks every quarter second from 0, as the engine gives them at 120 BPM.
ResultPtr marks(int numMarks, int marksPerBar, int firstDownbeatMark)
{
    // CreateInstance fills the out pointer, which is then wrapped straight away in the handle that
    // is returned.
    CkaDENZResultIf* created = nullptr;
    CkaDENZResultIf::CreateInstance(created);
    ResultPtr result(created);
    result->SetNumBeats(numMarks);
    result->SetOverallTempo(120.0f);
    // The marks per bar go in as the time-signature index. With 8 marks per bar, fill reports 4
    // beats per bar.
    result->SetTimeSignatureIdx(marksPerBar);
    result->SetFirstDownbeatIdx(firstDownbeatMark);
    for (int i = 0; i < numMarks; ++i)
        result->SetBeat(i, 0.25f * (float) i, 120.0f, 1.0f);
    return result;
}

ChordAnalysis withChordsAt(std::initializer_list<double> starts)
{
    ChordAnalysis analysis;
    for (double start : starts)
    {
        ChordAnalysis::Chord chord;
        chord.startSeconds = start;
        analysis.chords.push_back(chord);
    }
    return analysis;
}
}

// The engine's beats; chord changes no longer move them.
TEST(BeatGrid, EveryOtherMarkIsABeatCountedFromTheDownbeat)
{
    struct Case
    {
        const char* name;
        std::initializer_list<double> chordStarts;
        int firstDownbeatMark;
        double firstBeat;  // which half of the marks are beats
        int firstDownbeat; // index into the beats
    };
    // Of 16 marks, 8 become beats. Downbeat mark 4 is even, so the even marks are kept, starting
    // at 0.0, and the downbeat is beat 4 / 2 = 2. Mark 5 keeps the odd marks, starting at 0.25,
    // and is beat (5 - 1) / 2 = 2.
    const Case cases[] = {
        { "no chords: the downbeat's half", {}, 4, 0.0, 2 },
        { "no chords, odd downbeat mark", {}, 5, 0.25, 2 },
        { "chord changes on odd marks change nothing", { 0.0, 0.75, 1.75, 2.25 }, 4, 0.0, 2 },
        { "odd downbeat mark with changes on even marks", { 0.0, 0.5, 1.0 }, 5, 0.25, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto analysis = withChordsAt(c.chordStarts);
        BeatGrid::fill(*marks(16, 8, c.firstDownbeatMark), analysis);
        ASSERT_TRUE(analysis.hasBeatGrid);
        EXPECT_EQ(analysis.tempoBpm, 120.0f);
        EXPECT_EQ(analysis.beatsPerBar, 4);
        ASSERT_EQ(analysis.beats.size(), 8u);
        EXPECT_DOUBLE_EQ(analysis.beats[0].seconds, c.firstBeat);
        EXPECT_EQ(analysis.firstDownbeat, c.firstDownbeat);
        for (size_t i = 0; i < analysis.beats.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(analysis.beats[i].seconds, c.firstBeat + 0.5 * (double) i);
            // Positions count from 1 at the downbeat and wrap at 4. For example, beat 0 with the
            // downbeat at 2 gives (0 - 2 + 4) % 4 + 1 = 3.
            EXPECT_EQ(analysis.beats[i].positionInBar, ((int) i - c.firstDownbeat + 4) % 4 + 1) << "beat " << i;
        }
    }
}

TEST(BeatGrid, WithoutAMeterPositionsAreZeroAndWithoutMarksThereIsNoGrid)
{
    auto analysis = withChordsAt({});
    // A meter index of 0 gives 0 beats per bar and position 0 on every beat. The 6 marks still
    // give 3 beats.
    BeatGrid::fill(*marks(6, 0, 0), analysis);
    EXPECT_EQ(analysis.beatsPerBar, 0);
    ASSERT_EQ(analysis.beats.size(), 3u);
    for (const auto& beat : analysis.beats)
        EXPECT_EQ(beat.positionInBar, 0);

    auto empty = withChordsAt({ 0.0, 1.0 });
    // With no marks, fill sets no grid and no beats, even when there are chords.
    BeatGrid::fill(*marks(0, 8, 0), empty);
    EXPECT_FALSE(empty.hasBeatGrid);
    EXPECT_TRUE(empty.beats.empty());
}
