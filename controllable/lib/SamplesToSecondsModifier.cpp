/*
 * Converts between sample counts and seconds using the provider's current rate, which is read anew
 * on every call.
 */
#include "controllable/lib/SamplesToSecondsModifier.h"
#include <cmath>

namespace tezControllableLib
{
double SamplesToSecondsModifier::getRate() const
{
    const double rate = provider != nullptr ? provider->getSampleRate() : 0.0;
    // A missing provider and a NaN, infinite, zero or negative rate all become 0, which both
    // conversions treat as unknown.
    return std::isfinite(rate) && rate > 0.0 ? rate : 0.0;
}

// At 48000 Hz, 24000 samples read as 0.5 seconds; setting 2 seconds stores 96000 samples.
int SamplesToSecondsModifier::modifyOnGet(const ParameterValue*, const double& samples, double* seconds) const
{
    const double rate = getRate();
    if (rate == 0.0)
    {
        *seconds = 0.0;
        return 1;
    }
    *seconds = samples / rate;
    return 0;
}

int SamplesToSecondsModifier::modifyOnSet(const ParameterValue*, const double& seconds, double* samples) const
{
    const double rate = getRate();
    if (rate == 0.0)
    {
        *samples = 0.0;
        return 1;
    }
    *samples = seconds * rate;
    return 0;
}
}
