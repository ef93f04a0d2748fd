#pragma once

namespace mireo::MusicTheory
{

/** The ratio of two frequencies; 2 is an octave. */
class FrequencyRatio
{
public:
    /** 1.0, the unison. */
    FrequencyRatio();
    explicit FrequencyRatio(double ratio);

    operator double() const;

    bool operator==(const FrequencyRatio& other) const;
    bool operator!=(const FrequencyRatio& other) const;
    bool operator<(const FrequencyRatio& other) const;
    bool operator>(const FrequencyRatio& other) const;
    bool operator<=(const FrequencyRatio& other) const;
    bool operator>=(const FrequencyRatio& other) const;

    double inOctaves() const;
    double inSemitones() const;
    double inCents() const;

    static FrequencyRatio fromOctaves(double octaves);
    static FrequencyRatio fromSemitones(double semitones);
    static FrequencyRatio fromCents(double cents);

    /** log2 as ln (x) / ln 2, the form every ratio conversion here uses. */
    static double log2(double x);

private:
    double ratio;
};

/** 7_st is a perfect fifth in equal temperament; 50_ct a quarter tone. */
FrequencyRatio operator""_st(unsigned long long semitones);
FrequencyRatio operator""_st(long double semitones);
FrequencyRatio operator""_ct(unsigned long long cents);
FrequencyRatio operator""_ct(long double cents);

} // namespace mireo::MusicTheory
