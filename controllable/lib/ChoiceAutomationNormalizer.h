#pragma once
#include "controllable/api/AutomationNormalizer.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// Spreads a parameter's choices evenly over 0..1 by their index. The
// parameter is not counted: the handle that owns this normalizer belongs to it.
class ChoiceAutomationNormalizer : public tezControllableAPI::AutomationNormalizer
{
public:
    explicit ChoiceAutomationNormalizer(tezControllableAPI::Parameter* choiceParameter) : parameter(choiceParameter) {}

    float normalizeValue(const double& value, const double& min, double max) override;
    double denormalizeValue(const float& normalized, const double& min, double max) override;

    // The first choice within 1e-5 of value; else the last choice below it; else -1.
    int findChoiceIndex(double value) const;

private:
    int getNumChoices() const;

    tezControllableAPI::Parameter* parameter;
};
}
