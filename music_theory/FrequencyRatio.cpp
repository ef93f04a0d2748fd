/*
 * Stores a frequency ratio as a plain double and converts it to and from octaves, semitones and
 * cents through base-2 logarithms and powers of two. Each to-unit method scales the same log2 by
 * 1, 12 or 1200. Each from-unit method divides by that same factor before raising 2 to it, so the
 * pairs invert each other up to rounding.
 */
#include "music_theory/FrequencyRatio.h"

#include <cmath>

namespace mireo::MusicTheory
{

FrequencyRatio::FrequencyRatio() : ratio(1.0) {}
FrequencyRatio::FrequencyRatio(double ratioToUse) : ratio(ratioToUse) {}

FrequencyRatio::operator double() const
{
    return ratio;
}

bool FrequencyRatio::operator==(const FrequencyRatio& other) const
{
    return ratio == other.ratio;
}
bool FrequencyRatio::operator!=(const FrequencyRatio& other) const
{
    return ratio != other.ratio;
}
bool FrequencyRatio::operator<(const FrequencyRatio& other) const
{
    return ratio < other.ratio;
}
bool FrequencyRatio::operator>(const FrequencyRatio& other) const
{
    return ratio > other.ratio;
}
bool FrequencyRatio::operator<=(const FrequencyRatio& other) const
{
    return ratio <= other.ratio;
}
bool FrequencyRatio::operator>=(const FrequencyRatio& other) const
{
    return ratio >= other.ratio;
}

// The constant is ln 2. As with std::log, a ratio of 0 gives minus infinity and a negative ratio
// gives NaN.
double FrequencyRatio::log2(double x)
{
    return std::log(x) / 0.6931471805599453;
}

double FrequencyRatio::inOctaves() const
{
    return log2(ratio);
}
double FrequencyRatio::inSemitones() const
{
    // A just fifth of 1.5 gives 12 * 0.585 ≈ 7.02 semitones, not exactly 7.
    return 12.0 * log2(ratio);
}
double FrequencyRatio::inCents() const
{
    return 1200.0 * log2(ratio);
}

FrequencyRatio FrequencyRatio::fromOctaves(double octaves)
{
    return FrequencyRatio(std::pow(2.0, octaves));
}
FrequencyRatio FrequencyRatio::fromSemitones(double semitones)
{
    return FrequencyRatio(std::pow(2.0, semitones / 12.0));
}
FrequencyRatio FrequencyRatio::fromCents(double cents)
{
    return FrequencyRatio(std::pow(2.0, cents / 1200.0));
}

// 7_st gives 2^(7/12) ≈ 1.4983, and 50_ct gives 2^(50/1200) ≈ 1.0293.
FrequencyRatio operator""_st(unsigned long long semitones)
{
    return FrequencyRatio::fromSemitones(static_cast<double>(semitones));
}
FrequencyRatio operator""_st(long double semitones)
{
    return FrequencyRatio::fromSemitones(static_cast<double>(semitones));
}
FrequencyRatio operator""_ct(unsigned long long cents)
{
    return FrequencyRatio::fromCents(static_cast<double>(cents));
}
FrequencyRatio operator""_ct(long double cents)
{
    return FrequencyRatio::fromCents(static_cast<double>(cents));
}

} // namespace mireo::MusicTheory
