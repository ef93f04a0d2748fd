#pragma once

namespace tezControllableAPI
{
// Maps a parameter's own units to the host's 0..1 and back.
class AutomationNormalizer
{
public:
    virtual ~AutomationNormalizer() = default;
    virtual float normalizeValue(const double& value, const double& min, double max) = 0;
    virtual double denormalizeValue(const float& normalized, const double& min, double max) = 0;
};
}
