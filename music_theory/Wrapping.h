#pragma once

#include <cmath>
#include <limits>

namespace mireo::MusicTheory
{

/** Brings value into [low, high] by adding or subtracting whole multiples of
    high - low + 1: wrap (-2, 0, 6) is 5, wrap (13, 0, 11) is 1.
    Throws InvalidArgumentException when high < low (there is no range to wrap into). */
int wrap(int value, int low, int high);

/** Returns i as a chroma index 0..11 (semitones above C); -1 gives 11, -12 gives 0. */
int wrapToChromaIndex(int i);

/** The integer part of x, rounded toward zero, for float and double. x must lie
    within the range of int. */
template <typename FloatType>
int floorTowardsZero(FloatType x)
{
    const auto magnitude = static_cast<int>(std::floor(std::fabs(x)) + std::numeric_limits<FloatType>::epsilon());
    return x < 0 ? -magnitude : magnitude;
}

} // namespace mireo::MusicTheory
