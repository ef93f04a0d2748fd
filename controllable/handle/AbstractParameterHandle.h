/*
 * Typed reads and writes of a bound parameter's value and value-list entries, with each type's
 * conversion done by ValueKind. Every accessor checks both the parameter and its value first. An
 * unbound handle therefore reads T{}, and writes through it return 1.
 */
#pragma once
#include "controllable/api/Parameter.h"
#include "controllable/handle/AbstractListValueWrapper.h"

namespace tezControllableHandle
{
// Typed access to a parameter's current value and value list.
template <typename T, typename ListWrapper>
class AbstractParameterHandle
{
public:
    AbstractParameterHandle() = default;
    explicit AbstractParameterHandle(tezControllableAPI::Parameter* handled) : parameter(handled) {}
    virtual ~AbstractParameterHandle() = default;

    tezControllableAPI::Parameter* getParameter() const { return parameter.get(); }

    T getValue() const
    {
        auto* value = parameter != nullptr ? parameter->getValue() : nullptr;
        // A parameter without a value also reads as T{}.
        return value != nullptr ? ValueKind<T>::get(*value) : T {};
    }

    // The setter's error code; 1 without a parameter.
    int setValue(const T& number)
    {
        auto* value = parameter != nullptr ? parameter->getValue() : nullptr;
        return value != nullptr ? ValueKind<T>::set(*value, number) : 1;
    }

    ListWrapper getListValue(int index) const
    {
        // An unbound handle gives a wrapper over no list, whose reads return T{}.
        return ListWrapper(parameter != nullptr ? parameter->getValueList() : nullptr, index);
    }

protected:
    tezControllableAPI::Parameter::Ptr parameter;
};

using FloatParameterHandle = AbstractParameterHandle<double, FloatListValueWrapper>;
using IntParameterHandle = AbstractParameterHandle<int, IntListValueWrapper>;
using BoolParameterHandle = AbstractParameterHandle<bool, BoolListValueWrapper>;
using StringParameterHandle = AbstractParameterHandle<juce::String, StringListValueWrapper>;
}
