/*
 * Formats a decibel value as text with a sign and a "dB" unit, and parses such text back into a
 * number.
 */
#include "controllable/audio/GainDbValueConverter.h"

namespace tezControllableAudio
{
int GainDbValueConverter::convert(const double& from, juce::String* to) const
{
    juce::String text;
    if (from > 0)
        text << "+";
    // From 10 dB away from 0 on, the value is rounded to whole decibels, so -12.6 gives "-13dB";
    // nearer 0 it keeps one decimal.
    if (from >= 10 || from <= -10)
        text << juce::roundToInt(from);
    else
        text << juce::String(from, 1);
    text << "dB";
    *to = text;
    return 0;
}

// When "dB" is absent the whole string is parsed, and text that is not a number gives 0.
int GainDbValueConverter::convert(const juce::String& from, double* to) const
{
    *to = from.upToLastOccurrenceOf("dB", false, false).getDoubleValue();
    return 0;
}
}
