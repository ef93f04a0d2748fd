/*
 * Maps a value between min and max to 0..1 by raising its relative position to exponent, and
 * inverts with the reciprocal power. With exponent 2 in 0..100, 50 gives 0.25 and 0.25 gives back
 * 50.
 */
#pragma once
#include "controllable/api/AutomationNormalizer.h"
#include <cmath>

namespace tezControllableLib
{
// ((v - min) / (max - min))^exponent, and back with the inverse power.
class PowerFunctionNormalizer : public tezControllableAPI::AutomationNormalizer
{
public:
    explicit PowerFunctionNormalizer(double powerExponent) : exponent(powerExponent) {}

    float normalizeValue(const double& value, const double& min, double max) override
    {
        return (float) std::pow((value - min) / (max - min), exponent);
    }

    double denormalizeValue(const float& normalized, const double& min, double max) override
    {
        return min + (max - min) * std::pow((double) normalized, 1.0 / exponent);
    }

private:
    double exponent;
};
}
