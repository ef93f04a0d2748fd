/*
 * Formats seconds as minutes, seconds and milliseconds, and parses such text back into seconds.
 */
#include "controllable/lib/SecondsToTimeStringConverter.h"
#include <cmath>

namespace tezControllableLib
{
int SecondsToTimeStringConverter::convert(const double& from, juce::String* to) const
{
    // Out of the int range the casts below would be undefined; show plain
    // seconds instead (positions of unopened files can be NaN or infinite).
    if (! std::isfinite(from) || std::abs(from) >= 2147483647.0)
        return DefaultValueConverter::convert(from, to);
    const int wholeSeconds = (int) from;
    const int minutes = wholeSeconds / 60;
    const int seconds = wholeSeconds % 60;
    // For 90.25 the whole part 90 gives minutes 1 and seconds 30, and the remaining 0.25 becomes
    // 250, printed as "  1:30.250".
    const int milliseconds = (int) ((from - 60.0 * minutes - seconds) * 1000.0);
    *to = juce::String::formatted("%3d:%02d.%03d", minutes, seconds, milliseconds);
    return 0;
}

int SecondsToTimeStringConverter::convert(const juce::String& from, double* to) const
{
    // Reading "1:30.05" gives minutes 1, then the digits "05" give 5 × 10^-2 = 0.05, so the result
    // is 90.05. At most three fraction digits count, non-numeric parts read as 0, and the code is
    // always 0.
    juce::String text = from.trim();
    int minutes = 0;
    if (text.contains(":"))
    {
        minutes = text.upToFirstOccurrenceOf(":", false, false).getIntValue();
        text = text.fromFirstOccurrenceOf(":", false, false);
    }
    double fraction = 0.0;
    if (text.contains("."))
    {
        const auto digits = text.fromFirstOccurrenceOf(".", false, false).substring(0, 3);
        fraction = digits.getIntValue() * std::pow(10.0, -digits.length());
        text = text.upToFirstOccurrenceOf(".", false, false);
    }
    *to = 60.0 * minutes + text.getIntValue() + fraction;
    return 0;
}
}
