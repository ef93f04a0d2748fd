/*
 * Checks the result container that holds beat marks, overall tempo, meter and downbeat index: how
 * it stores and refuses values, how reset clears them, and how it derives a beat level from the
 * marks. Each test builds its own instance through makeResult, and the mark list must be sized
 * with SetNumBeats before any SetBeat succeeds. The parameterised cases lay marks every 0.25 s.
 * They check which marks become beats, the beats per bar, the downbeat's beat index and each
 * beat's position in its bar, for several meters and downbeat phases.
 */
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ResultPtr = tezHandle<CkaDENZResultIf>;

// Only expects successful creation and still returns the handle, so a failed creation gives an
// empty handle that a caller can check for null.
ResultPtr makeResult()
{
    CkaDENZResultIf* result = nullptr;
    EXPECT_EQ(CkaDENZResultIf::CreateInstance(result), kaDENZ::kNoError);
    return ResultPtr(result);
}
}

TEST(CkaDENZResult, StartsEmptyAndStoresBeats)
{
    auto result = makeResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNumBeatMarks(), 0);
    EXPECT_FLOAT_EQ(result->GetOverallTempo(), 0.0f);
    // Before SetNumBeats there is no room, so even index 0 is refused.
    EXPECT_FALSE(result->SetBeat(0, 1.0f, 2.0f, 3.0f));

    ASSERT_TRUE(result->SetNumBeats(2));
    EXPECT_TRUE(result->SetBeat(0, 0.5f, 120.0f, 0.9f));
    EXPECT_TRUE(result->SetBeat(1, 1.0f, 121.0f, 0.8f));
    // Index 2 equals the count set above, one past the end.
    EXPECT_FALSE(result->SetBeat(2, 1.5f, 122.0f, 0.7f));
    EXPECT_FLOAT_EQ(result->GetBeatParam(1, CkaDENZResultIf::kBeatTimeSec), 1.0f);
    EXPECT_FLOAT_EQ(result->GetBeatParam(1, CkaDENZResultIf::kBeatTempoBpm), 121.0f);
    EXPECT_FLOAT_EQ(result->GetBeatParam(1, CkaDENZResultIf::kBeatConfidence), 0.8f);
    // Reading past the end answers 0 rather than failing.
    EXPECT_FLOAT_EQ(result->GetBeatParam(2, CkaDENZResultIf::kBeatTimeSec), 0.0f);
}

TEST(CkaDENZResult, RefusedValuesKeepWhatWasStored)
{
    auto result = makeResult();
    ASSERT_TRUE(result->SetNumBeats(1));
    ASSERT_TRUE(result->SetBeat(0, 2.0f, 90.0f, 0.5f));
    // Zero and negative counts are refused and leave the one stored beat in place, so a refused
    // resize does not clear data.
    EXPECT_FALSE(result->SetNumBeats(0));
    EXPECT_FALSE(result->SetNumBeats(-3));
    EXPECT_EQ(result->GetNumBeatMarks(), 1);
    EXPECT_FLOAT_EQ(result->GetBeatParam(0, CkaDENZResultIf::kBeatTimeSec), 2.0f);

    EXPECT_TRUE(result->SetOverallTempo(100.0f));
    EXPECT_FALSE(result->SetOverallTempo(0.0f));
    EXPECT_FALSE(result->SetOverallTempo(-5.0f));
    EXPECT_FLOAT_EQ(result->GetOverallTempo(), 100.0f);
    EXPECT_TRUE(result->SetTimeSignatureIdx(8));
    EXPECT_FALSE(result->SetTimeSignatureIdx(-1));
    EXPECT_EQ(result->GetTimeSignatureIdx(), 8);
    EXPECT_TRUE(result->SetFirstDownbeatIdx(3));
    EXPECT_FALSE(result->SetFirstDownbeatIdx(-2));
    EXPECT_EQ(result->GetFirstDownBeatIdx(), 3);

    // Reset returns every field to its start value, including the meter and downbeat index set
    // above.
    result->ResetInstance();
    EXPECT_EQ(result->GetNumBeatMarks(), 0);
    EXPECT_FLOAT_EQ(result->GetOverallTempo(), 0.0f);
    EXPECT_EQ(result->GetTimeSignatureIdx(), 0);
    EXPECT_EQ(result->GetFirstDownBeatIdx(), 0);
}

TEST(CkaDENZResult, NegativeIndexAndUnknownParameterAreRefused)
{
    auto result = makeResult();
    ASSERT_TRUE(result->SetNumBeats(3));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(result->SetBeat(i, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(result->SetBeat(-1, 7.0f, 7.0f, 7.0f));
    EXPECT_FLOAT_EQ(result->GetBeatParam(-1, CkaDENZResultIf::kBeatTimeSec), 0.0f);
    // The cast lets out-of-range enumerator values reach GetBeatParam; each must answer 0.
    for (int param : { -1, 3, 1000 })
        EXPECT_FLOAT_EQ(result->GetBeatParam(1, static_cast<CkaDENZResultIf::BeatParam_t>(param)), 0.0f) << param;
}

TEST(CkaDENZResult, DestroyNullsTheHandle)
{
    CkaDENZResultIf* result = nullptr;
    // Destroying a null pointer is accepted without error.
    EXPECT_EQ(CkaDENZResultIf::DestroyInstance(result), kaDENZ::kNoError);
    ASSERT_EQ(CkaDENZResultIf::CreateInstance(result), kaDENZ::kNoError);
    ASSERT_NE(result, nullptr);
    // The pointer is nulled through the reference, so a second destroy would take the null case
    // above.
    CkaDENZResultIf::DestroyInstance(result);
    EXPECT_EQ(result, nullptr);
}

// One row of the beat-level table: the mark layout as the engine reports it, and the beat level
// expected from it.
struct BeatLevelCase
{
    int numMarks;
    int marksPerBar;
    int firstDownbeatMark; // modulo marksPerBar, as the engine reports it
    int beats;
    int beatsPerBar;
    int firstDownbeatBeat;
    float firstBeatSeconds;
    // Position of beat 1 in its bar, counted from 1 at the downbeat; 0 where the meter is unknown.
    int positionOfBeat1;
};

class CkaDENZResultBeats : public ::testing::TestWithParam<BeatLevelCase>
{
};

// Marks every 0.25 s: the beats are every second mark in the phase of the downbeat's mark.
TEST_P(CkaDENZResultBeats, BeatsAreTheMarksInTheDownbeatsPhase)
{
    const auto c = GetParam();
    auto result = makeResult();
    ASSERT_TRUE(result->SetNumBeats(c.numMarks));
    for (int i = 0; i < c.numMarks; ++i)
        result->SetBeat(i, 0.25f * (float) i, 120.0f, 1.0f);
    result->SetTimeSignatureIdx(c.marksPerBar);
    result->SetFirstDownbeatIdx(c.firstDownbeatMark);
    EXPECT_EQ(result->GetNumBeats(), c.beats);
    EXPECT_EQ(result->GetBeatsPerBar(), c.beatsPerBar);
    EXPECT_EQ(result->GetFirstDownbeatBeatIdx(), c.firstDownbeatBeat);
    EXPECT_FLOAT_EQ(result->GetBeatSeconds(0), c.firstBeatSeconds);
    EXPECT_FLOAT_EQ(result->GetBeatSeconds(1), c.firstBeatSeconds + 0.5f);
    EXPECT_EQ(result->GetBeatPositionInBar(1), c.positionOfBeat1);
    // One past the last beat answers 0 for both position and seconds.
    EXPECT_EQ(result->GetBeatPositionInBar(c.beats), 0);
    EXPECT_FLOAT_EQ(result->GetBeatSeconds(c.beats), 0.0f);
}

// Second row traced: the downbeat is mark 5, so the beats are the odd marks 1, 3, …, 19, ten in
// all, the first at 0.25 s. Eight marks per bar make 4 beats per bar, mark 5 is beat 2, and beat 1
// (mark 3) is the fourth beat of the bar before.
INSTANTIATE_TEST_SUITE_P(
    Cases, CkaDENZResultBeats,
    ::testing::Values(BeatLevelCase { 20, 8, 0, 10, 4, 0, 0.0f, 2 },  // downbeat on mark 0
                      BeatLevelCase { 20, 8, 5, 10, 4, 2, 0.25f, 4 }, // on mark 5: odd marks, beat 2 of each bar
                      BeatLevelCase { 21, 6, 3, 10, 3, 1, 0.25f, 1 }, // 3/4 on odd marks
                      BeatLevelCase { 21, 6, 2, 11, 3, 1, 0.0f, 1 },
                      BeatLevelCase { 20, 7, 4, 10, 0, 0, 0.0f, 0 },   // an odd mark count leaves the meter unknown
                      BeatLevelCase { 20, 0, 0, 10, 0, 0, 0.0f, 0 })); // no meter

// A set phase wins over the downbeat's; a downbeat between beats counts from the next beat.
TEST(CkaDENZResult, BeatPhaseChoosesTheMarks)
{
    auto result = makeResult();
    ASSERT_TRUE(result->SetNumBeats(16));
    for (int i = 0; i < 16; ++i)
        result->SetBeat(i, 0.25f * (float) i, 120.0f, 1.0f);
    result->SetTimeSignatureIdx(8);
    result->SetFirstDownbeatIdx(4);
    // -1 means no phase is set, so the downbeat's phase decides.
    EXPECT_EQ(result->GetBeatPhase(), -1);
    // Phases 2 and -1 are refused; phase 1 selects the odd marks even though the downbeat, mark 4,
    // is even.
    EXPECT_FALSE(result->SetBeatPhase(2));
    EXPECT_FALSE(result->SetBeatPhase(-1));
    ASSERT_TRUE(result->SetBeatPhase(1));
    // With odd marks the downbeat mark 4 falls between beats, so counting starts at mark 5, which
    // is beat 2, the first of its bar.
    EXPECT_EQ(result->GetNumBeats(), 8);
    EXPECT_FLOAT_EQ(result->GetBeatSeconds(0), 0.25f);
    EXPECT_EQ(result->GetFirstDownbeatBeatIdx(), 2); // mark 5
    EXPECT_EQ(result->GetBeatPositionInBar(2), 1);
    result->ResetInstance();
    // Reset also clears the chosen phase.
    EXPECT_EQ(result->GetBeatPhase(), -1);
}
