#pragma once
#include "controllable/lib/SampleRateProvider.h"
#include "controllable/lib/ValueModifierImpl.h"

namespace tezControllableLib
{
// Stores samples, presents seconds; the rate is asked on every call. The
// provider must outlive the modifier.
class SamplesToSecondsModifier : public ValueModifierImpl
{
public:
    explicit SamplesToSecondsModifier(const SampleRateProvider* rateProvider) : provider(rateProvider) {}

    using ValueModifierImpl::modifyOnGet;
    using ValueModifierImpl::modifyOnSet;

    // Without a positive rate the time is unknown: 0 with code 1.
    int modifyOnGet(const ParameterValue* value, const double& samples, double* seconds) const override;
    int modifyOnSet(const ParameterValue* value, const double& seconds, double* samples) const override;

private:
    double getRate() const;

    const SampleRateProvider* provider;
};
}
