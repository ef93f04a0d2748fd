/*
 * Normalizes by the square root of the relative position and denormalizes by squaring. In 0..100,
 * value 25 maps to 0.5 and 0.5 maps back to 25. The constructor accepts a parameter and ignores
 * it.
 */
#pragma once
#include "controllable/api/AutomationNormalizer.h"
#include "controllable/api/Parameter.h"
#include <cmath>

namespace tezControllableLib
{
// Square-root mapping: more host resolution near the minimum.
class SqrtAutomationNormalizer : public tezControllableAPI::AutomationNormalizer
{
public:
    explicit SqrtAutomationNormalizer(tezControllableAPI::Parameter* = nullptr) {}

    float normalizeValue(const double& value, const double& min, double max) override
    {
        return (float) std::sqrt((value - min) / (max - min));
    }

    double denormalizeValue(const float& normalized, const double& min, double max) override
    {
        const double n = normalized;
        return min + (max - min) * n * n;
    }
};
}
