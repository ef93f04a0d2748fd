/*
 * Tests a power-of-two ring buffer and a block source built on it. The source takes a loan of
 * caller channel pointers with SetDataPtr and serves fixed-length blocks from its rings plus the
 * loan. It advances by a hop with IncrementIndex, and on ReleaseDataPtr copies what is still
 * unread into its rings. FlushBuffer drains what is left. Ramps are used so that every sample
 * value shows its position in the stream.
 */
#include "dsp/CBuffSrc.h"
#include "dsp/CRingBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// Returns n consecutive values from start; for example, ramp(4, 1.0f) gives 1, 2, 3, 4.
std::vector<float> ramp(int n, float start)
{
    std::vector<float> x(static_cast<size_t>(n));
    std::iota(x.begin(), x.end(), start);
    return x;
}
}

TEST(CRingBuffer, CapacityIsTheNextPowerOfTwo)
{
    // Capacity rounds up to a power of two: 4097 becomes 8192 and 3 becomes 4, while 1 stays 1.
    for (auto [requested, capacity] : { std::pair<unsigned, int> { 4096, 4096 }, { 4097, 8192 }, { 1, 1 }, { 3, 4 } })
    {
        CRingBuffer<float>* ring = nullptr;
        ASSERT_EQ(CRingBuffer<float>::CreateInstance(ring, requested), 0);
        EXPECT_EQ(ring->GetSize(), capacity);
        EXPECT_EQ(ring->GetSamplesInBuffer(), 0);
        CRingBuffer<float>::DestroyInstance(ring);
        EXPECT_EQ(ring, nullptr);
    }
    CRingBuffer<float>* ring = nullptr;
    // A size of zero returns a nonzero code and leaves the pointer null.
    EXPECT_NE(CRingBuffer<float>::CreateInstance(ring, 0), 0);
    EXPECT_EQ(ring, nullptr);
}

TEST(CRingBuffer, WrapsAroundAndCountsItsFill)
{
    CRingBuffer<float>* ring = nullptr;
    ASSERT_EQ(CRingBuffer<float>::CreateInstance(ring, 8), 0);
    const auto first = ramp(6, 1.0f);
    ring->PutPostInc(first.data(), 6);
    std::vector<float> out(6);
    // Putting 6 and reading 5 leaves 1 sample; the next 6 wrap past the end of the 8-slot ring,
    // giving a fill of 7.
    ring->GetPostInc(out.data(), 5);
    EXPECT_EQ(ring->GetSamplesInBuffer(), 1);
    const auto second = ramp(6, 7.0f);
    ring->PutPostInc(second.data(), 6);
    EXPECT_EQ(ring->GetSamplesInBuffer(), 7);
    // Get reads 6 through 11 without advancing, starting at index 5. GetAt(6) counts from the read
    // position and gives 12. GetPostInc then still returns 6.
    ring->Get(out.data(), 6);
    EXPECT_EQ(out, ramp(6, 6.0f)) << "reads across the wrap in order";
    EXPECT_EQ(ring->GetLastReadStartIdx(), 5);
    EXPECT_EQ(ring->GetAt(6), 12.0f);
    EXPECT_EQ(ring->GetPostInc(), 6.0f);
    CRingBuffer<float>::DestroyInstance(ring);
}

TEST(CBuffSrc, PreFilledFirstBlockIsCentredOnTheFirstSample)
{
    CBuffSrc source;
    // The 2048 pre-filled zeros plus the 2048 lent samples make 4096 buffered, so the first block
    // has the data's first sample at its centre.
    ASSERT_TRUE(source.Init(1, 4096, 2048, true));
    const auto data = ramp(2048, 1.0f);
    const float* channels[] = { data.data() };
    ASSERT_TRUE(source.SetDataPtr(channels, 2048));
    EXPECT_EQ(source.GetSamplesBuffered(), 4096);

    std::vector<float> block(4096, -1.0f);
    float* out[] = { block.data() };
    ASSERT_TRUE(source.GetBlock(out, 4096));
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(block[static_cast<size_t>(i)], 0.0f) << i;
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(block[static_cast<size_t>(2048 + i)], data[static_cast<size_t>(i)]) << i;

    // A hop of 512 leaves 3584 buffered, which is short of a block. ReleaseDataPtr then copies
    // those samples into the rings.
    EXPECT_TRUE(source.IncrementIndex(512));
    EXPECT_FALSE(source.GetBlock(out, 4096));
    ASSERT_TRUE(source.ReleaseDataPtr());
    EXPECT_EQ(source.GetSamplesBuffered(), 3584);
}

// Blocks of 4096 with a hop of 512 over a stream lent in uneven pieces: every block is
// the right window of the stream.
TEST(CBuffSrc, HopsThroughAStreamLentInUnevenPieces)
{
    const int blockLength = 4096, hop = 512;
    const auto stream = ramp(40000, 1.0f);
    CBuffSrc source;
    ASSERT_TRUE(source.Init(1, blockLength, 0, true));
    std::vector<float> block(blockLength);
    float* out[] = { block.data() };
    int blockIndex = 0;
    size_t position = 0;
    // The piece sizes include 1, one less than a block, and more than two blocks, so blocks span
    // ring and loan in many splits.
    for (int piece : { 1, 4095, 1, 5000, 300, 4096, 8191, 17, 10000 })
    {
        const float* channels[] = { stream.data() + position };
        ASSERT_TRUE(source.SetDataPtr(channels, piece));
        position += static_cast<size_t>(piece);
        while (source.GetBlock(out, blockLength))
        {
            // Block k starts at stream sample k × hop. Because the ramp rises by one, its last
            // value is that first value plus 4095.
            const float expectedFirst = stream[static_cast<size_t>(blockIndex * hop)];
            ASSERT_EQ(block[0], expectedFirst) << "block " << blockIndex;
            ASSERT_EQ(block[blockLength - 1], expectedFirst + blockLength - 1) << "block " << blockIndex;
            source.IncrementIndex(hop);
            ++blockIndex;
        }
        ASSERT_TRUE(source.ReleaseDataPtr()) << "fewer than a block remains, so it fits the rings";
    }
    // The pieces sum to 31701 samples, giving (31701 − 4096) / 512 + 1 = 54 full blocks.
    EXPECT_EQ(blockIndex, (static_cast<int>(position) - blockLength) / hop + 1);

    // What is left comes out of the flush, oldest first.
    const int left = source.GetSamplesBuffered();
    EXPECT_LT(left, blockLength);
    float* flushOut[] = { block.data() };
    // The flush returns its count and writes from the first sample not yet hopped past, at index
    // 54 × 512.
    EXPECT_EQ(source.FlushBuffer(flushOut), left);
    EXPECT_EQ(block[0], stream[static_cast<size_t>(blockIndex * hop)]);
    EXPECT_EQ(source.GetSamplesBuffered(), 0);
}

// The rings must hold a whole block: a ring of exactly the block length would read as empty.
TEST(CBuffSrc, RingsHoldAFullBlock)
{
    CBuffSrc source;
    ASSERT_TRUE(source.Init(1, 1024, 0, true));
    const auto data = ramp(1024, 1.0f);
    const float* channels[] = { data.data() };
    ASSERT_TRUE(source.SetDataPtr(channels, 1024));
    // Exactly 1024 samples fit in the rings and come back unchanged as one block.
    ASSERT_TRUE(source.ReleaseDataPtr());
    EXPECT_EQ(source.GetSamplesBuffered(), 1024);
    std::vector<float> block(1024);
    float* out[] = { block.data() };
    ASSERT_TRUE(source.GetBlock(out, 1024));
    EXPECT_EQ(block, data);

    ASSERT_TRUE(source.SetDataPtr(channels, 1));
    // One more lent sample makes 1025, which overflows the rings. The release fails, but the loan
    // still counts as buffered.
    EXPECT_FALSE(source.ReleaseDataPtr()) << "1025 samples would not fit";
    EXPECT_EQ(source.GetSamplesBuffered(), 1025) << "the loan is kept";
}

TEST(CBuffSrc, DownmixAveragesTheChannels)
{
    CBuffSrc source;
    // The source has two channels, blocks of 8 and 2 pre-filled zeros. The mono output averages
    // the pairs: (2+0)/2 = 1, (4−4)/2 = 0, (6+2)/2 = 4, (8+0)/2 = 4.
    ASSERT_TRUE(source.Init(2, 8, 2, true));
    const std::vector<float> left { 2, 4, 6, 8 }, right { 0, -4, 2, 0 };
    const float* channels[] = { left.data(), right.data() };
    ASSERT_TRUE(source.SetDataPtr(channels, 4));
    std::vector<float> mono(6, -1.0f);
    ASSERT_TRUE(source.GetDownmixedBlockPostIncrement(mono.data(), 6));
    EXPECT_EQ(mono, (std::vector<float> { 0, 0, 1, 0, 4, 4 }));
    EXPECT_EQ(source.GetSamplesBuffered(), 0);
    // The post-increment call consumed all 6 samples, so even a 1-sample request fails.
    EXPECT_FALSE(source.GetDownmixedBlock(mono.data(), 1));
}

TEST(CBuffSrc, InvalidCallsChangeNothing)
{
    CBuffSrc source;
    // Init rejects zero channels, zero block length and a pre-fill longer than a block.
    EXPECT_FALSE(source.Init(0, 16, 0, true));
    EXPECT_FALSE(source.Init(1, 0, 0, true));
    EXPECT_FALSE(source.Init(1, 16, 17, true));
    ASSERT_TRUE(source.Init(1, 16, 4, true));
    EXPECT_FALSE(source.SetDataPtr(nullptr, 8));
    EXPECT_TRUE(source.ReleaseDataPtr()) << "nothing lent";
    EXPECT_EQ(source.GetSamplesBuffered(), 4);
    EXPECT_EQ(source.GetNumOfChannels(), 1);
    EXPECT_EQ(source.GetMaxOutLength(), 16);

    // Reset(false) drops the samples only, while Reset(true) also clears the channel count.
    EXPECT_TRUE(source.Reset(false));
    EXPECT_EQ(source.GetSamplesBuffered(), 0);
    EXPECT_TRUE(source.Reset(true));
    EXPECT_EQ(source.GetNumOfChannels(), 0);
}

TEST(CBuffSrc, ReinitWithoutClearingKeepsOldSamples)
{
    CBuffSrc source;
    ASSERT_TRUE(source.Init(1, 8, 0, true));
    const auto data = ramp(4, 1.0f);
    const float* channels[] = { data.data() };
    source.SetDataPtr(channels, 4);
    source.ReleaseDataPtr();
    // When Init is called with false, the four retained samples come out first, 1, 2, 3, with no
    // zeros ahead of them.
    ASSERT_TRUE(source.Init(1, 8, 3, false));
    std::vector<float> out(3);
    float* outs[] = { out.data() };
    ASSERT_TRUE(source.GetBlock(outs, 3));
    EXPECT_EQ(out, ramp(3, 1.0f));
}
