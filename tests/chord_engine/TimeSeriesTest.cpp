/*
 * Tests the growable time series. init prepares it with an initial frame capacity, a number of
 * values per frame and a growth step, and append then adds one frame of values and its time stamp
 * at a time. Before storing, an append grows the capacity by the step if only one free frame is
 * left. Growing keeps stored rows at their addresses, and a one-value series is laid out as a
 * single row. The series also owns an attached info object: it deletes the old one when a new one
 * is set and the last one when the series is destroyed.
 */
#include "chord_engine/CTimeSeries.h"
#include "chord_engine/PitchResultInfo.h"

#include <gtest/gtest.h>

namespace
{
// Counts its own destruction, to see that replaced infos are deleted.
class CountingInfo : public CTimeSeries<float>::TimeSeriesInfo
{
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the info object.
    explicit CountingInfo(int& destroyed) : destroyedCount(destroyed) {}
    ~CountingInfo() override { ++destroyedCount; }
    int& destroyedCount;
};
} // namespace

TEST(TimeSeriesGrowth, KeepsEveryFrameWhileGrowingOneFrameAtATime)
{
    CTimeSeries<float> series;
    // Capacity 3, four values per frame, growth step 1.
    series.init(3, 4, 1);
    for (int frame = 0; frame < 10; ++frame)
    {
        const float values[4] = { float(frame), float(frame) + 0.25f, float(frame) + 0.5f, float(frame) + 0.75f };
        series.append(values, 0.1f * float(frame));
        // At least one free frame always remains after an append.
        EXPECT_LE(series.getNumFrames(), series.getCapacity() - 1);
    }
    EXPECT_EQ(series.getNumFrames(), 10);
    // Growing by one each time the free room runs out ends at 10 frames plus one free frame,
    // capacity 11.
    EXPECT_EQ(series.getCapacity(), 11);
    for (int frame = 0; frame < 10; ++frame)
    {
        EXPECT_EQ(series.getTimeStamp(frame), 0.1f * float(frame));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(series.getValue(frame, i), float(frame) + 0.25f * float(i))
                << "frame " << frame << " value " << i;
    }
}

TEST(TimeSeriesGrowth, GrowsByTheGrowthStepOnlyWhenOneFreeFrameIsLeft)
{
    CTimeSeries<float> series;
    series.init(4, 2, 5);
    const float values[2] = { 1.0f, 2.0f };
    series.append(values, 0.0f);
    series.append(values, 0.0f);
    EXPECT_EQ(series.getCapacity(), 4);
    series.append(values, 0.0f); // count 2 == capacity - 2: still room
    EXPECT_EQ(series.getCapacity(), 4);
    series.append(values, 0.0f); // count 3 == capacity - 1: grows first
    // Growth adds the step of 5 to the capacity of 4 before the fourth frame is stored, giving 9.
    EXPECT_EQ(series.getCapacity(), 9);
    EXPECT_EQ(series.getNumFrames(), 4);
}

// A long analysis grows its series hundreds of times: stored frames must stay where
// they are instead of being copied at every growth.
TEST(TimeSeriesGrowth, GrowingKeepsStoredRowsInPlace)
{
    CTimeSeries<float> series;
    series.init(2, 3, 2);
    const float values[3] = { 1.0f, 2.0f, 3.0f };
    series.append(values, 0.0f);
    const float* firstRow = series.getFrame(0);
    for (int frame = 1; frame < 20; ++frame)
        series.append(values, float(frame));
    EXPECT_EQ(series.getFrame(0), firstRow);
    // Storage holds one row per frame, including the frames not yet used.
    EXPECT_EQ(series.getData().getNumRows(), series.getCapacity());
    EXPECT_EQ(series.getValue(0, 2), 3.0f);
    EXPECT_EQ(series.getValue(19, 0), 1.0f);
    EXPECT_EQ(series.getTimeStamp(19), 19.0f);
}

TEST(TimeSeriesGrowth, ScalarSeriesKeepsItsValuesInOneRow)
{
    CTimeSeries<float> series;
    series.init(2, 1, 3);
    for (int frame = 0; frame < 7; ++frame)
    {
        const float value = 10.0f + float(frame);
        series.append(&value, float(frame));
    }
    // With one value per frame the layout flips: there is a single row, frames are its columns,
    // and the column count follows the capacity.
    ASSERT_EQ(series.getData().getNumRows(), 1);
    EXPECT_EQ(series.getData().getNumCols(), series.getCapacity());
    for (int frame = 0; frame < 7; ++frame)
    {
        EXPECT_EQ(series.getData()[0][frame], 10.0f + float(frame));
        EXPECT_EQ(series.getValue(frame, 0), 10.0f + float(frame));
    }
}

TEST(TimeSeriesGrowth, SeriesPreparedEmptyStillAcceptsFrames)
{
    CTimeSeries<float> series;
    // A starting capacity of 0 still lets the first append grow enough to store the frame.
    series.init(0, 3, 2);
    const float values[3] = { 1.0f, 2.0f, 3.0f };
    series.append(values, 0.5f);
    series.append(values, 1.5f);
    EXPECT_EQ(series.getNumFrames(), 2);
    EXPECT_EQ(series.getValue(1, 2), 3.0f);
    EXPECT_EQ(series.getTimeStamp(1), 1.5f);
}

TEST(TimeSeriesInfo, ReplacingTheInfoDeletesThePreviousOne)
{
    int destroyed = 0;
    {
        CTimeSeries<float> series;
        // setInfo takes ownership, so the first info is deleted when the second replaces it.
        series.setInfo(new CountingInfo(destroyed));
        series.setInfo(new CountingInfo(destroyed));
        EXPECT_EQ(destroyed, 1);
    }
    // Destroying the series at the end of the block deletes the info it still holds.
    EXPECT_EQ(destroyed, 2);
}

TEST(TimeSeriesInfo, PitchResultInfoCarriesThePitchFrequencies)
{
    Vector<float> frequencies(3);
    frequencies[0] = 55.0f;
    frequencies[1] = 110.0f;
    frequencies[2] = 220.0f;
    CTimeSeries<float> series;
    series.setInfo(new PitchResultInfo(frequencies));
    // getInfo returns the base type, so the test casts to reach the pitch frequencies.
    const auto* info = dynamic_cast<const PitchResultInfo*>(series.getInfo());
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getNumPitches(), 3);
    EXPECT_EQ(info->getPitchFrequencies()[2], 220.0f);
}
