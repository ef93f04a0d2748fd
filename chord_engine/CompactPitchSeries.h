#pragma once

#include "chord_engine/CTimeSeries.h"
#include "dsp/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

// A series of pitch-salience frames kept without their zeros: one bit per value says
// which are not zero, and only those are stored, in blocks that never move. The harmonic
// sieve leaves most pitches of a frame at exactly zero (about 60 % in music), so the kept
// analysis needs well under half the memory of plain frames, and every value reads back
// bit for bit. Used by one thread at a time.
class CompactPitchSeries
{
public:
    using Info = CTimeSeries<float>::TimeSeriesInfo;

    CompactPitchSeries() = default;
    CompactPitchSeries(const CompactPitchSeries&) = delete;
    CompactPitchSeries& operator=(const CompactPitchSeries&) = delete;

    // Forgets the stored frames (the info stays); frames then hold dimension values.
    void init(int dimension);
    // Appends one frame of getDimension() values. Throws std::bad_alloc.
    void append(const float* values, float timeStampInS);

    int getNumFrames() const { return (int) timeStamps.size(); }
    // How many values are stored, that is, not zero, over all frames.
    std::uint64_t getNumStoredValues() const { return numValues; }
    int getDimension() const { return dimension; }
    float getTimeStamp(int frame) const { return timeStamps[(size_t) frame]; }
    // Writes the getDimension() values of frame into out.
    void readFrame(int frame, float* out) const;

    const Info* getInfo() const { return info.get(); }
    // Takes ownership of info (may be null).
    void setInfo(Info* newInfo) { info.reset(newInfo); }

private:
    static constexpr int kBlockValues = 1 << 16;
    static constexpr int kBitsPerWord = 32;

    int dimension = 0;
    int wordsPerFrame = 0;
    std::vector<float> timeStamps;
    std::vector<std::uint64_t> firstValue;   // per frame: index of its first stored value
    std::vector<std::uint32_t> nonZeroWords; // wordsPerFrame per frame
    std::vector<std::unique_ptr<Vector<float>>> blocks;
    std::uint64_t numValues = 0;
    std::unique_ptr<Info> info;
};
