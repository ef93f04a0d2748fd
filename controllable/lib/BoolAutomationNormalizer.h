/*
 * Identity normalizer for bool parameters: values pass through unchanged in both directions, and
 * the bounds are ignored.
 */
#pragma once
#include "controllable/api/AutomationNormalizer.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// Passes 0 and 1 through; the handle decides true above 0.5.
class BoolAutomationNormalizer : public tezControllableAPI::AutomationNormalizer
{
public:
    // The parameter argument is unused and is not stored.
    explicit BoolAutomationNormalizer(tezControllableAPI::Parameter* = nullptr) {}

    float normalizeValue(const double& value, const double&, double) override { return (float) value; }
    double denormalizeValue(const float& normalized, const double&, double) override { return normalized; }
};
}
