/*
 * Supplies the conversions between string, double, int and bool that are used when a parameter has
 * no converter of its own. Every conversion here returns 0, so a setter never fails at this step.
 * getFallback hands out one shared instance.
 */
#include "controllable/lib/DefaultValueConverter.h"
#include <cmath>

namespace tezControllableLib
{
namespace
{
// Rounds to nearest with ties to even, saturating at the int range (a plain
// cast of an out-of-range or NaN double is undefined behaviour).
int roundToIntTiesToEven(double x)
{
    // For example, 2.5 gives 2, -1.5 gives -2, 1e10 gives the int maximum and NaN gives 0.
    if (std::isnan(x))
        return 0;
    const double rounded = std::nearbyint(x);
    if (rounded >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (rounded <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) rounded;
}
}

int DefaultValueConverter::convert(const double& from, juce::String* to) const
{
    *to = juce::String(from);
    return 0;
}
int DefaultValueConverter::convert(const int& from, juce::String* to) const
{
    *to = juce::String(from);
    return 0;
}
int DefaultValueConverter::convert(const bool& from, juce::String* to) const
{
    *to = from ? "true" : "false";
    return 0;
}

// Text that does not parse as a number reads as 0, following juce::String parsing.
int DefaultValueConverter::convert(const juce::String& from, double* to) const
{
    *to = from.getDoubleValue();
    return 0;
}
int DefaultValueConverter::convert(const int& from, double* to) const
{
    *to = (double) from;
    return 0;
}
int DefaultValueConverter::convert(const bool& from, double* to) const
{
    *to = from ? 1.0 : 0.0;
    return 0;
}

int DefaultValueConverter::convert(const juce::String& from, int* to) const
{
    *to = from.getIntValue();
    return 0;
}
int DefaultValueConverter::convert(const double& from, int* to) const
{
    *to = roundToIntTiesToEven(from);
    return 0;
}
int DefaultValueConverter::convert(const bool& from, int* to) const
{
    *to = from ? 1 : 0;
    return 0;
}

// Only true, yes and on (in any case), plus 1 and 1.0, count as true; anything else, such as 2, is
// false.
int DefaultValueConverter::convert(const juce::String& from, bool* to) const
{
    *to = from.equalsIgnoreCase("true") || from.equalsIgnoreCase("yes") || from.equalsIgnoreCase("on") || from == "1"
          || from == "1.0";
    return 0;
}

// Uses the same 0.5 cut as the automation handle's bool path, so exactly 0.5 is false.
int DefaultValueConverter::convert(const double& from, bool* to) const
{
    *to = from > 0.5;
    return 0;
}
int DefaultValueConverter::convert(const int& from, bool* to) const
{
    *to = from != 0;
    return 0;
}

const DefaultValueConverter& DefaultValueConverter::getFallback()
{
    // A function-local static, so it is built once, thread-safely, on first use.
    static const DefaultValueConverter fallback;
    return fallback;
}
}
