#pragma once

#include "music_theory/FrequencyRatio.h"

namespace mireo::MusicTheory
{

/** A frequency in hertz. */
class Frequency
{
public:
    /** 0 Hz. */
    Frequency();
    explicit Frequency(double hz);

    operator double() const;
    double inHz() const;

    /** Uses 2 pi rounded to single precision, as the engines do. */
    double inRadiansPerSecond() const;
    double getPeriodInSeconds() const;

    static Frequency fromHz(double hz);
    static Frequency fromRadiansPerSecond(double radiansPerSecond);
    static Frequency fromPeriodInSeconds(double seconds);

    Frequency operator*(double factor) const;
    Frequency operator/(double divisor) const;

    /** Moves the frequency up or down by a ratio: 440 Hz + 12_st is 880 Hz. */
    Frequency operator+(const FrequencyRatio& ratio) const;
    Frequency operator-(const FrequencyRatio& ratio) const;

    /** The ratio between two frequencies. */
    FrequencyRatio operator/(const Frequency& other) const;

private:
    double hz;
};

Frequency operator""_Hz(unsigned long long hz);
Frequency operator""_Hz(long double hz);

} // namespace mireo::MusicTheory
