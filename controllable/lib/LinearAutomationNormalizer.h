#pragma once
#include "controllable/api/AutomationNormalizer.h"
#include "controllable/api/Parameter.h"
#include <cmath>

namespace tezControllableLib
{
// Linear mapping of min..max to 0..1. A host value within the centre
// tolerance of 0.5 snaps to exactly 0.5, so a knob can find the middle.
class LinearAutomationNormalizer : public tezControllableAPI::AutomationNormalizer
{
public:
    explicit LinearAutomationNormalizer(float centreTolerance, tezControllableAPI::Parameter* = nullptr)
        : tolerance(centreTolerance)
    {
    }

    float normalizeValue(const double& value, const double& min, double max) override
    {
        return (float) ((value - min) / (max - min));
    }

    double denormalizeValue(const float& normalized, const double& min, double max) override
    {
        return min + (max - min) * snapToCentre(normalized, tolerance);
    }

    // n, or exactly 0.5 when |n - 0.5| <= tolerance.
    static double snapToCentre(float normalized, float centreTolerance)
    {
        return std::abs((double) normalized - 0.5) <= (double) centreTolerance ? 0.5 : (double) normalized;
    }

private:
    float tolerance;
};
}
