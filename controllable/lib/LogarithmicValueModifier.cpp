#include "controllable/lib/LogarithmicValueModifier.h"
#include <cmath>

namespace tezControllableLib
{
namespace
{
int roundToInt(double x)
{
    if (! std::isfinite(x))
        return x > 0 ? std::numeric_limits<int>::max() : (x < 0 ? std::numeric_limits<int>::min() : 0);
    return (int) juce::jlimit((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                              std::nearbyint(x));
}
}

int LogarithmicValueModifier::modifyOnSet(const ParameterValue*, const double& in, double* out) const
{
    // The power is taken in single precision, as stored gains always were.
    *out = reference * (double) std::pow((float) base, (float) (in / scale));
    return 0;
}

int LogarithmicValueModifier::modifyOnGet(const ParameterValue*, const double& in, double* out) const
{
    // 1e-16 keeps a stored 0 finite: it reads as -320 dB.
    const double floor = (double) 1e-16f;
    *out = scale * std::log(std::max(in, floor) / reference) / std::log(base);
    return 0;
}

int LogarithmicValueModifier::modifyOnSet(const ParameterValue*, const int& in, int* out) const
{
    *out = roundToInt(reference * (double) std::pow((float) base, (float) (in / scale)));
    return 0;
}

int LogarithmicValueModifier::modifyOnGet(const ParameterValue*, const int& in, int* out) const
{
    // The same floor as the double version: a stored 0 must not read as -infinity.
    const double floor = (double) 1e-16f;
    *out = roundToInt(scale * std::log(std::max((double) in, floor) / reference) / std::log(base));
    return 0;
}
}
