#pragma once
#include "controllable/lib/DynamicValueProvider.h"
#include "controllable/lib/GenericParameterValue.h"

namespace tezControllableLib
{
// A value whose number lives in a provider: reads ask it, writes hand the
// number to it and return its code without informing anybody. Undefined
// exactly while there is no provider. Conversion, clamping and modifiers
// work as for any value.
template <typename T, typename ValueBase>
class AbstractDynamicParameterValue : public ValueBase
{
public:
    AbstractDynamicParameterValue(tezControllableAPI::Parameter* owner, DynamicValueProvider<T>* valueProvider,
                                  bool ownsValueProvider,
                                  tezControllableAPI::ParameterValueRole valueRole = tezControllableAPI::VALUE)
        : ValueBase(owner, valueRole), provider(valueProvider), ownsProvider(ownsValueProvider)
    {
    }

    ~AbstractDynamicParameterValue() override
    {
        if (ownsProvider)
            delete provider;
    }

    bool isUndefined() const override { return provider == nullptr; }

    T getRawValue() const override
    {
        T out {};
        if (provider != nullptr)
            provider->getValue(this, &out);
        return out;
    }

    void setRawValue(const T& value) override
    {
        if (provider != nullptr)
            provider->setValue(this, value);
    }

    int setAndInform(const T& value) override { return provider != nullptr ? provider->setValue(this, value) : 1; }

    DynamicValueProvider<T>* getProvider() const { return provider; }

private:
    DynamicValueProvider<T>* provider;
    bool ownsProvider;

    JUCE_DECLARE_NON_COPYABLE(AbstractDynamicParameterValue)
};
}
