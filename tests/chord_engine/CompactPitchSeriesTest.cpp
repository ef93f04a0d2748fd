#include "chord_engine/CompactPitchSeries.h"
#include "chord_engine/PitchResultInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}
}

// Every frame reads back bit for bit: zeros, -0, NaN, infinities, the smallest subnormal,
// frames with nothing but zeros and with no zero at all, and enough frames to fill several
// storage blocks so that frames straddle them.
TEST(CompactPitchSeries, FramesReadBackBitForBit)
{
    const int dimension = 112; // not a multiple of 32: the last word is partly used
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<std::vector<float>> frames;
    frames.push_back(std::vector<float>(dimension, 0.0f));
    frames.push_back(std::vector<float>(dimension, 0.25f));
    std::vector<float> special(dimension, 0.0f);
    special[0] = -0.0f;
    special[31] = std::numeric_limits<float>::quiet_NaN();
    special[32] = std::numeric_limits<float>::infinity();
    special[63] = std::numeric_limits<float>::denorm_min();
    special[dimension - 1] = -1.0f;
    frames.push_back(special);
    for (int f = 0; f < 3000; ++f) // about 60 % zeros, as the sieve leaves them
    {
        std::vector<float> frame(dimension);
        for (float& v : frame)
            v = value(random) < 0.6f ? 0.0f : value(random);
        frames.push_back(frame);
    }

    CompactPitchSeries series;
    series.init(dimension);
    for (size_t f = 0; f < frames.size(); ++f)
        series.append(frames[f].data(), 0.5f * static_cast<float>(f));
    ASSERT_EQ(series.getNumFrames(), static_cast<int>(frames.size()));
    EXPECT_EQ(series.getDimension(), dimension);
    std::vector<float> read(dimension);
    for (size_t f = 0; f < frames.size(); ++f)
    {
        series.readFrame(static_cast<int>(f), read.data());
        ASSERT_EQ(bitsOf(read), bitsOf(frames[f])) << "frame " << f;
        ASSERT_EQ(series.getTimeStamp(static_cast<int>(f)), 0.5f * static_cast<float>(f));
    }

    // init forgets the frames but keeps the info.
    series.setInfo(new PitchResultInfo(Vector<float>(dimension)));
    series.init(dimension);
    EXPECT_EQ(series.getNumFrames(), 0);
    EXPECT_NE(series.getInfo(), nullptr);
}
