/*
 * Wraps a value in hertz and converts it to angular frequency and period. Frequency ratios act as
 * additive steps: adding a ratio multiplies the frequency, and subtracting one divides it.
 * Dividing two frequencies gives the ratio between them, expressed in octaves through its base-2
 * logarithm. The _Hz literals build frequencies from integer or floating literals.
 */
#include "music_theory/Frequency.h"

#include <cmath>

namespace mireo::MusicTheory
{

namespace
{
// 2 pi and 1 / (2 pi) rounded to single precision.
constexpr double twoPi = 6.2831854820251465;
// Because both constants are rounded to single precision, a round trip through radians per second
// may not reproduce the input exactly.
constexpr double oneOverTwoPi = 0.15915493667125702;
}

Frequency::Frequency() : hz(0.0) {}
Frequency::Frequency(double hzToUse) : hz(hzToUse) {}

Frequency::operator double() const
{
    return hz;
}
double Frequency::inHz() const
{
    return hz;
}

double Frequency::inRadiansPerSecond() const
{
    return hz * twoPi;
}
double Frequency::getPeriodInSeconds() const
{
    // A zero frequency gives an infinite period under IEEE division.
    return 1.0 / hz;
}

Frequency Frequency::fromHz(double hzToUse)
{
    return Frequency(hzToUse);
}
Frequency Frequency::fromRadiansPerSecond(double radiansPerSecond)
{
    return Frequency(radiansPerSecond * oneOverTwoPi);
}
Frequency Frequency::fromPeriodInSeconds(double seconds)
{
    return Frequency(1.0 / seconds);
}

Frequency Frequency::operator*(double factor) const
{
    return Frequency(hz * factor);
}
Frequency Frequency::operator/(double divisor) const
{
    return Frequency(hz / divisor);
}

Frequency Frequency::operator+(const FrequencyRatio& ratio) const
{
    return Frequency(hz * static_cast<double>(ratio));
}
Frequency Frequency::operator-(const FrequencyRatio& ratio) const
{
    return Frequency(hz / static_cast<double>(ratio));
}

FrequencyRatio Frequency::operator/(const Frequency& other) const
{
    // For example, 880 Hz / 440 Hz gives log2(2) = 1 octave.
    return FrequencyRatio::fromOctaves(FrequencyRatio::log2(hz / other.hz));
}

Frequency operator""_Hz(unsigned long long hz)
{
    return Frequency(static_cast<double>(hz));
}
Frequency operator""_Hz(long double hz)
{
    return Frequency(static_cast<double>(hz));
}

} // namespace mireo::MusicTheory
