/*
 * Stores each appended frame as one bit per value plus its non-zero values, packed in order into
 * fixed 65536-value blocks. readFrame() rebuilds a frame from its bits, starting at the index of
 * the frame's first stored value.
 */
#include "chord_engine/CompactPitchSeries.h"

#include <algorithm>
#include <cstring>

void CompactPitchSeries::init(int newDimension)
{
    dimension = newDimension < 0 ? 0 : newDimension;
    // The word count is rounded up: 256 values use 8 words, and 112 use 4.
    wordsPerFrame = (dimension + kBitsPerWord - 1) / kBitsPerWord;
    timeStamps.clear();
    firstValue.clear();
    nonZeroWords.clear();
    blocks.clear();
    numValues = 0;
}

void CompactPitchSeries::append(const float* values, float timeStampInS)
{
    const size_t words = nonZeroWords.size();
    // The new frame's bit words start cleared. Only non-zero patterns set a bit below.
    nonZeroWords.resize(words + (size_t) wordsPerFrame, 0u);
    timeStamps.push_back(timeStampInS);
    firstValue.push_back(numValues);
    std::uint32_t* bits = nonZeroWords.data() + words;
    for (int i = 0; i < dimension; ++i)
    {
        // -0.0 is kept as a value: only +0.0 reads back from a cleared bit.
        float value = values[i];
        std::uint32_t pattern;
        std::memcpy(&pattern, &value, sizeof(pattern));
        if (pattern == 0u)
            continue;
        // A new block is added exactly when the next value index reaches a multiple of 65536 that
        // has no block yet.
        if ((numValues % kBlockValues) == 0 && numValues / kBlockValues == blocks.size())
            blocks.push_back(std::make_unique<Vector<float>>(kBlockValues, false));
        (*blocks[(size_t) (numValues / kBlockValues)])[(int) (numValues % kBlockValues)] = value;
        ++numValues;
        bits[i / kBitsPerWord] |= 1u << (i % kBitsPerWord);
    }
}

// Visits only the set bits: which values are zero follows the music, so a test per value
// would be a guessed branch each.
void CompactPitchSeries::readFrame(int frame, float* out) const
{
    const std::uint32_t* bits = nonZeroWords.data() + (size_t) frame * (size_t) wordsPerFrame;
    // Values were stored in ascending index order, so visiting set bits from low to high reads
    // them back in sequence.
    std::uint64_t next = firstValue[(size_t) frame];
    std::fill(out, out + dimension, 0.0f);
    for (int w = 0; w < wordsPerFrame; ++w)
        for (std::uint32_t word = bits[w]; word != 0u; word &= word - 1u)
        {
            // The lowest set bit gives the index, and word &= word - 1 clears it. A word 0b1010 at
            // w = 1 fills out[33], then out[35].
            const int i = w * kBitsPerWord + __builtin_ctz(word);
            out[i] = (*blocks[(size_t) (next / kBlockValues)])[(int) (next % kBlockValues)];
            ++next;
        }
}
