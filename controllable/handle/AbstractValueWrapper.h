#pragma once
#include "controllable/api/Parameter.h"
#include "controllable/handle/ValueKind.h"
#include "controllable/handle/ValueWrapper.h"

namespace tezControllableHandle
{
// Typed access to one value of a parameter. Assigning a number sets it (the
// default value's wrapper sets the current value too, so a fresh parameter
// starts at its default). Assigning another wrapper binds this slot to that
// wrapper's value: afterwards it reads and writes through it, converted.
template <typename T>
class AbstractValueWrapper : public ValueWrapper
{
public:
    AbstractValueWrapper() = default;
    AbstractValueWrapper(tezControllableAPI::ParameterValue* wrapped, bool alsoSetCurrentValue)
        : value(wrapped), setCurrentToo(alsoSetCurrentValue)
    {
    }

    tezControllableAPI::ParameterValue* getParameterValue() const { return value.get(); }

    T getPrimitiveValue() const { return value != nullptr ? ValueKind<T>::get(*value) : T {}; }

    // Returns the setter's error code (1 without a value).
    int set(const T& number)
    {
        if (value == nullptr)
            return 1;
        const int code = ValueKind<T>::set(*value, number);
        if (setCurrentToo && code == 0)
            if (auto* parameter = value->getParameter(); parameter != nullptr && parameter->getValue() != nullptr)
                ValueKind<T>::set(*parameter->getValue(), number);
        return code;
    }

    AbstractValueWrapper& operator=(const T& number)
    {
        set(number);
        return *this;
    }

    template <typename U>
    void bindTo(const AbstractValueWrapper<U>& other)
    {
        auto* target = other.getParameterValue();
        if (value == nullptr || target == nullptr)
            return;
        tezControllableAPI::ParameterValue::Ptr forwarding(
            new typename ValueKind<T>::Forwarding(value->getParameter(), target));
        value->replaceWith(forwarding.get());
        value = forwarding;
    }

    template <typename U>
    AbstractValueWrapper& operator=(const AbstractValueWrapper<U>& other)
    {
        bindTo(other);
        return *this;
    }

    AbstractValueWrapper& operator=(const AbstractValueWrapper& other)
    {
        if (this != &other)
            bindTo(other);
        return *this;
    }

    AbstractValueWrapper(const AbstractValueWrapper&) = default;

private:
    tezControllableAPI::ParameterValue::Ptr value;
    bool setCurrentToo = false;
};

using FloatValueWrapper = AbstractValueWrapper<double>;
using IntValueWrapper = AbstractValueWrapper<int>;
using BoolValueWrapper = AbstractValueWrapper<bool>;
using StringValueWrapper = AbstractValueWrapper<juce::String>;
}
