#pragma once
#include "controllable/lib/ValueModifierImpl.h"

namespace tezControllableLib
{
// Stores reference * base^(v / scale) and presents scale * log_base(r / reference);
// base 10, scale 20, reference 1 stores linear gain and presents decibels.
class LogarithmicValueModifier : public ValueModifierImpl
{
public:
    LogarithmicValueModifier(double logBase, double logScale, double referenceValue)
        : base(logBase), scale(logScale), reference(referenceValue)
    {
    }

    using ValueModifierImpl::modifyOnGet;
    using ValueModifierImpl::modifyOnSet;

    int modifyOnGet(const ParameterValue* value, const double& in, double* out) const override;
    int modifyOnSet(const ParameterValue* value, const double& in, double* out) const override;
    int modifyOnGet(const ParameterValue* value, const int& in, int* out) const override;
    int modifyOnSet(const ParameterValue* value, const int& in, int* out) const override;

private:
    double base;
    double scale;
    double reference;
};
}
