/*
 * Exercises CBeatMarks, a growable list of beat entries (position, transition energy, tempo,
 * confidence), through its public calls: one-time buffer allocation, appending, indexed reads with
 * range guards, insertion, flushing from the front, bulk copy-in and reset. A file-local helper
 * appends positions with a fixed energy, so each test starts from a known list. A parameter table
 * pins the closest-mark search, including its forward-only walk and how it breaks ties.
 */
#include "beat_engine/CBeatMarks.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
// Appends each position with energy 0.5. Because ASSERT_EQ in a void helper only returns from the
// helper, a failed add stops the filling while the calling test carries on.
void fill(CBeatMarks& marks, std::initializer_list<int> positions)
{
    for (int position : positions)
        ASSERT_EQ(marks.AddMark(position, 0.5f), kaDENZ::kNoError);
}
}

TEST(CBeatMarks, FullListGrowsByOneEntryAtATime)
{
    CBeatMarks marks;
    // A second GenerateInitialBuffers after the first is expected to give kNotReadyError, so the
    // initial size can be set only once. Adding past the two preallocated entries must still
    // succeed.
    ASSERT_EQ(marks.GenerateInitialBuffers(2), kaDENZ::kNoError);
    EXPECT_EQ(marks.GenerateInitialBuffers(4), kaDENZ::kNotReadyError);
    fill(marks, { 10, 20 });
    stBeatInfoEntry* buffer = nullptr;
    // GetMarkBuffer returns the count and hands out the internal array through the reference. The
    // entries are read only through the pointer fetched after the final add.
    EXPECT_EQ(marks.GetMarkBuffer(buffer), 2);
    ASSERT_EQ(marks.AddMark(30, 0.25f, 120.0f, 0.75f), kaDENZ::kNoError);
    EXPECT_EQ(marks.GetMarkBuffer(buffer), 3);
    ASSERT_EQ(marks.AddMark(40, 1.0f), kaDENZ::kNoError);
    EXPECT_EQ(marks.GetMarkBuffer(buffer), 4);
    EXPECT_EQ(marks.GetNumOfMarks(), 4);
    EXPECT_EQ(buffer[2].iPosition, 30);
    EXPECT_FLOAT_EQ(buffer[2].fTempo, 120.0f);
    EXPECT_FLOAT_EQ(buffer[2].fConfidence, 0.75f);
    // The two-argument AddMark leaves the tempo at 0, unlike the four-argument form used for
    // position 30.
    EXPECT_FLOAT_EQ(buffer[3].fTempo, 0.0f);
    EXPECT_EQ(marks.GetLastMark(), 40);
}

TEST(CBeatMarks, IndexOutsideTheListIsRefused)
{
    CBeatMarks marks;
    // An empty list reports -1 as its last mark.
    EXPECT_EQ(marks.GetLastMark(), -1);
    fill(marks, { 5, 9 });
    // -1, the count (2) and a far index all lie outside the list. Each read returns -1 and the
    // setter refuses.
    for (int i : { -1, 2, 100 })
    {
        EXPECT_EQ(marks.GetMark(i), -1) << i;
        EXPECT_FLOAT_EQ(marks.GetTransitionEnergy(i), -1.0f) << i;
        EXPECT_EQ(marks.SetTransitionEnergy(i, 1.0f), kaDENZ::kInvalidParamError) << i;
    }
    // Inserting at index 3 in a two-entry list is refused. Inserting at the end index is accepted
    // in the next test, so valid insert indices run from 0 to the count.
    EXPECT_EQ(marks.InsertMark(3, 1, 0, 0, 0), kaDENZ::kInvalidParamError);
    // GetDist(i) is the gap from mark i to mark i+1. For marks 5 and 9, index 0 gives 4, and the
    // last index has no successor, so it gives -1.
    EXPECT_EQ(marks.GetDist(1), -1);
    EXPECT_EQ(marks.GetDist(-1), -1);
    EXPECT_EQ(marks.GetDist(0), 4);
    // The third removal meets an already empty list; it is tolerated and the count stays 0.
    marks.RemoveLastMark();
    marks.RemoveLastMark();
    marks.RemoveLastMark();
    EXPECT_EQ(marks.GetNumOfMarks(), 0);
}

TEST(CBeatMarks, InsertFlushAndPutKeepOrder)
{
    CBeatMarks marks;
    fill(marks, { 100, 300 });
    // The inserts go at 0, at 2 in the three-entry list, then at 4, the end, and the positions
    // stay ascending.
    ASSERT_EQ(marks.InsertMark(0, 50, 0.1f, 60.0f, 0.2f), kaDENZ::kNoError);
    ASSERT_EQ(marks.InsertMark(2, 200, 0.1f, 60.0f, 0.2f), kaDENZ::kNoError);
    ASSERT_EQ(marks.InsertMark(4, 400, 0.1f, 60.0f, 0.2f), kaDENZ::kNoError);
    const int expected[] = { 50, 100, 200, 300, 400 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(marks.GetMark(i), expected[i]);

    // With five marks, FlushMarks(2) leaves two: the former indices 3 and 4 (300 and 400), now at
    // the front.
    ASSERT_EQ(marks.FlushMarks(2), kaDENZ::kNoError);
    EXPECT_EQ(marks.GetNumOfMarks(), 2);
    EXPECT_EQ(marks.GetMark(0), 300);
    EXPECT_EQ(marks.GetMark(1), 400);

    // The fields are position, transition energy, tempo and confidence, in that order, as
    // GetTransitionEnergy(2) reading 0.3 confirms.
    const stBeatInfoEntry source[3] = { { 1, 0.1f, 0, 0 }, { 2, 0.2f, 0, 0 }, { 3, 0.3f, 0, 0 } };
    CBeatMarks fresh;
    ASSERT_EQ(fresh.PutBuffers(source, 3), kaDENZ::kNoError);
    EXPECT_EQ(fresh.GetNumOfMarks(), 3);
    EXPECT_FLOAT_EQ(fresh.GetTransitionEnergy(2), 0.3f);
    // PutBuffers on a non-empty list replaces its contents, so index 2 reads 3 rather than an
    // appended entry.
    ASSERT_EQ(marks.PutBuffers(source, 3), kaDENZ::kNoError);
    EXPECT_EQ(marks.GetMark(2), 3);
    EXPECT_EQ(marks.PutBuffers(nullptr, 2), kaDENZ::kInvalidParamError);

    marks.Reset();
    EXPECT_EQ(marks.GetNumOfMarks(), 0);
}

// One row of the closest-mark table: the start index, the position searched, and the expected
// index or -1.
struct ClosestCase
{
    int from;
    int position;
    int expected;
};

class CBeatMarksClosest : public ::testing::TestWithParam<ClosestCase>
{
};

TEST_P(CBeatMarksClosest, FollowsTheWalkingRule)
{
    CBeatMarks marks;
    fill(marks, { 0, 100, 200, 400 });
    const auto [from, position, expected] = GetParam();
    EXPECT_EQ(marks.GetClosestMarkIdx(from, position), expected);
}

// With marks at 0, 100, 200 and 400 the search walks forward only from the start index. It gives
// -1 once the position lies past the last mark or the start is the last index, and a position far
// before every mark returns the start index.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBeatMarksClosest,
    ::testing::Values(ClosestCase { 0, 110, 1 },  // nearest inside
                      ClosestCase { 0, 50, 1 },   // equally close to 0 and 100: the later wins
                      ClosestCase { 0, 300, 3 },  // equally close to 200 and 400, walk ends before the last mark
                      ClosestCase { 0, 390, 3 },  // walk reaches the end, position before the last mark
                      ClosestCase { 0, 500, -1 }, // beyond the last mark
                      ClosestCase { 2, 10, 2 },   // never walks backwards
                      ClosestCase { 3, 350, -1 }, // starting at the last index
                      ClosestCase { 0, -1000000000, 0 }));

// With marks at 0, 10, 30 and 100 and a minimum of 15, index 0 skips the gap of 10 and reaches 30,
// moving the index to 2. From 30 only 70 remain to the last mark, so a minimum of 100 gives -1 and
// leaves the index alone.
TEST(CBeatMarks, NextDistanceSkipsCloseMarks)
{
    CBeatMarks marks;
    fill(marks, { 0, 10, 30, 100 });
    int index = 0;
    EXPECT_EQ(marks.GetNextDist(index, 15), 30);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(marks.GetNextDist(index, 100), -1);
    EXPECT_EQ(index, 2);
    index = 3;
    EXPECT_EQ(marks.GetNextDist(index, 0), -1);
}
