/*
 * Maps values to and from the host's 0..1 range as an exponent of base = max / min. On the way
 * back it applies the linear normalizer's centre snap.
 */
#include "controllable/lib/LogarithmicAutomationNormalizer.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/lib/LinearAutomationNormalizer.h"
#include <cmath>

namespace tezControllableLib
{
LogarithmicAutomationNormalizer::LogarithmicAutomationNormalizer(tezControllableAPI::Parameter* parameter,
                                                                 float centreTolerance)
    : tolerance(centreTolerance)
{
    // Without a parameter or either bound, base keeps its default of 1.0.
    if (parameter != nullptr && parameter->getMinValue() != nullptr && parameter->getMaxValue() != nullptr)
        base = parameter->getMaxValue()->getFloat() / parameter->getMinValue()->getFloat();
}

float LogarithmicAutomationNormalizer::normalizeValue(const double& value, const double& min, double)
{
    // Example: with min 20 and base 1000, a value of 632 gives log(31.6) / log(1000), about 0.5.
    return (float) (std::log(value / min) / std::log(base));
}

double LogarithmicAutomationNormalizer::denormalizeValue(const float& normalized, const double& min, double)
{
    return min * std::pow(base, LinearAutomationNormalizer::snapToCentre(normalized, tolerance));
}
}
