/*
 * Reduces integers into a closed range by modular arithmetic. Values below the range are first
 * shifted up by whole multiples, so the modulo never sees a negative operand; wrap(-13, 0, 11)
 * gives 11.
 */
#include "music_theory/Wrapping.h"

#include "music_theory/InvalidArgumentException.h"

namespace mireo::MusicTheory
{

int wrap(int value, int low, int high)
{
    // An empty range would divide by zero below.
    if (high < low)
        throw InvalidArgumentException("high", "'high' must not be smaller than 'low'");

    const int range = high - low + 1;

    if (value < low)
        value += ((low - value) / range + 1) * range;

    return low + (value - low) % range;
}

int wrapToChromaIndex(int i)
{
    if (i < 0)
        i = 12 - ((-i) % 12);

    return i % 12;
}

} // namespace mireo::MusicTheory
