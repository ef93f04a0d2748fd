/*
 * Tests for a fixed-capacity queue of parameter pointers shared between writer threads and one
 * reader. Writers push without printing; when the queue is full the push fails and the drop is
 * counted. The reader pops entries in order and calls reportDropped, which prints the drop count
 * and resets it. nullEntriesOf blanks one parameter's entries in place, so the other entries keep
 * their positions.
 */
#include "controllable/lib/LockFreeParameterFifo.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <sstream>
#include <thread>
#include <vector>

using tezControllableAPI::Parameter;
using tezControllableLib::LockFreeParameterFifo;

namespace
{
// The queue never looks behind its pointers: numbered tags stand for parameters.
Parameter* tag(std::uintptr_t number)
{
    return reinterpret_cast<Parameter*>(number);
}

std::uintptr_t numberOf(Parameter* parameter)
{
    return reinterpret_cast<std::uintptr_t>(parameter);
}

// The queue keeps one slot free, so it accepts capacity - 1 entries.
constexpr int usable = LockFreeParameterFifo::capacity - 1;

TEST(LockFreeParameterFifo, FullQueueCountsDropsSilentlyAndTheReportEmptiesTheCount)
{
    LockFreeParameterFifo fifo;
    for (int entry = 1; entry <= usable; ++entry)
        ASSERT_TRUE(fifo.push(tag((std::uintptr_t) entry))) << entry;
    EXPECT_EQ(fifo.getNumReady(), usable);
    EXPECT_EQ(fifo.getFreeSpace(), 0);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Three pushes into the full queue fail and print nothing. The next report prints the count
    // and clears it, so a second report returns 0 and prints nothing.
    for (int extra = 0; extra < 3; ++extra)
        EXPECT_FALSE(fifo.push(tag(999999)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a writer never prints";

    std::ostringstream report;
    EXPECT_EQ(fifo.reportDropped(report), 3);
    EXPECT_EQ(report.str(), "overrun in LockFreeParameterFifo, 3 changes dropped, the queue holds 65535\n");
    std::ostringstream second;
    EXPECT_EQ(fifo.reportDropped(second), 0);
    EXPECT_EQ(second.str(), "");

    // What was kept comes out in order, and the freed slots take new entries
    // across the end of the buffer.
    Parameter* popped = nullptr;
    // Popping 100 frees 100 slots. The 100 new entries wrap past the end of the buffer, fill the
    // queue again and come out after the remaining original ones.
    for (int entry = 1; entry <= 100; ++entry)
    {
        ASSERT_TRUE(fifo.pop(popped));
        ASSERT_EQ(numberOf(popped), (std::uintptr_t) entry);
    }
    for (int entry = 0; entry < 100; ++entry)
        ASSERT_TRUE(fifo.push(tag((std::uintptr_t)(usable + 1 + entry))));
    EXPECT_FALSE(fifo.push(tag(999999)));
    for (int entry = 101; entry <= usable + 100; ++entry)
    {
        ASSERT_TRUE(fifo.pop(popped));
        ASSERT_EQ(numberOf(popped), (std::uintptr_t) entry);
    }
    EXPECT_FALSE(fifo.pop(popped));
    EXPECT_EQ(fifo.getNumReady(), 0);
}

TEST(LockFreeParameterFifo, NullingAParametersEntriesLeavesTheOthersInPlace)
{
    LockFreeParameterFifo fifo;
    Parameter* popped = nullptr;
    // Start near the end of the buffer so that the entries wrap around.
    for (int entry = 0; entry < LockFreeParameterFifo::capacity - 2; ++entry)
    {
        ASSERT_TRUE(fifo.push(tag(7)));
        ASSERT_TRUE(fifo.pop(popped));
    }
    // Entries for tag 1 read back as null (0) in their own positions, while 2 and 3 stay between
    // them.
    for (std::uintptr_t entry : { 1, 2, 1, 3, 1 })
        ASSERT_TRUE(fifo.push(tag(entry)));
    fifo.nullEntriesOf(tag(1));
    for (std::uintptr_t expected : { 0, 2, 0, 3, 0 })
    {
        ASSERT_TRUE(fifo.pop(popped));
        EXPECT_EQ(numberOf(popped), expected);
    }
    EXPECT_FALSE(fifo.pop(popped));
}

// Writers on several threads against one reader: every accepted entry comes
// out once, each writer's in its own order, and drops add up.
TEST(LockFreeParameterFifo, SeveralWritersAndAReaderLoseAndDuplicateNothing)
{
    constexpr int numWriters = 4;
    constexpr int pushesPerWriter = 30000; // together more than the queue holds
    LockFreeParameterFifo fifo;
    std::atomic<int> accepted { 0 };
    std::atomic<int> writersDone { 0 };

    std::vector<std::thread> writers;
    for (int writer = 0; writer < numWriters; ++writer)
        writers.emplace_back([&, writer] {
            for (int push = 1; push <= pushesPerWriter; ++push)
                if (fifo.push(tag((std::uintptr_t) writer << 20 | (std::uintptr_t) push)))
                    ++accepted;
            ++writersDone;
        });

    std::vector<int> lastSeen(numWriters, 0);
    int popped = 0;
    int outOfOrder = 0;
    auto take = [&] {
        Parameter* parameter = nullptr;
        while (fifo.pop(parameter))
        {
            const auto number = numberOf(parameter);
            const int writer = (int) (number >> 20);
            const int push = (int) (number & 0xfffff);
            // An unknown writer index, or a push number not above that writer's last one, means an
            // entry was duplicated or reordered.
            if (writer >= numWriters || push <= lastSeen[(size_t) writer])
                ++outOfOrder;
            else
                lastSeen[(size_t) writer] = push;
            ++popped;
        }
    };
    // The reader drains while the writers run so space keeps freeing up, then drains once more
    // after join to collect the last pushes.
    while (writersDone < numWriters)
    {
        take();
        std::this_thread::yield();
    }
    for (auto& writer : writers)
        writer.join();
    take();

    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(popped, accepted.load());
    std::ostringstream report;
    // Every failed push must show up in the drop count: the 120000 attempts minus the accepted
    // ones.
    EXPECT_EQ(fifo.reportDropped(report), numWriters * pushesPerWriter - accepted.load());
}
}
