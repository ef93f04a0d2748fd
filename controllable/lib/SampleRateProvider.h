#pragma once

namespace tezControllableLib
{
// Anything that knows the sample rate its sample counts refer to.
class SampleRateProvider
{
public:
    virtual ~SampleRateProvider() = default;
    virtual double getSampleRate() const = 0;
};
}
