/*
 * Formats a time in seconds as minutes, seconds and truncated hundredths.
 */
#include "controllable/audio/DefaultTimeConverter.h"

namespace tezControllableAudio
{
int DefaultTimeConverter::convert(const double& from, juce::String* to) const
{
    const int minutes = (int) (from / 60);
    const double rest = from - minutes * 60;
    const int wholeSeconds = (int) rest;
    // Example: 125.678 gives minutes 2, rest about 5.678, seconds 5 and hundredths 67, which
    // formats as "  2:05.67".
    const int hundredths = (int) ((rest - wholeSeconds) * 100);
    *to = juce::String(minutes).paddedLeft(' ', 3) + ":" + juce::String(wholeSeconds).paddedLeft('0', 2) + "."
          + juce::String(hundredths).paddedLeft('0', 2);
    return 0;
}
}
