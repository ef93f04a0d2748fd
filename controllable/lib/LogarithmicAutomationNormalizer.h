#pragma once
#include "controllable/api/AutomationNormalizer.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// Logarithmic mapping for ranges such as frequencies: equal host steps are
// equal ratios. The base (maximum / minimum) is taken from the parameter once,
// at construction; the minimum must be above 0.
class LogarithmicAutomationNormalizer : public tezControllableAPI::AutomationNormalizer
{
public:
    LogarithmicAutomationNormalizer(tezControllableAPI::Parameter* parameter, float centreTolerance);

    float normalizeValue(const double& value, const double& min, double max) override;
    double denormalizeValue(const float& normalized, const double& min, double max) override;

    double getBase() const { return base; }

private:
    double base = 1.0;
    float tolerance;
};
}
