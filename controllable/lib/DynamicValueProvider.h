#pragma once
#include "controllable/api/ParameterValue.h"

namespace tezControllableLib
{
// Supplies and takes the number of a dynamic value (T = double, juce::String,
// int, bool or Controllable*). `value` is the asking value, null when a
// dynamic delegating parameter asks for its controllable. 0 = success.
template <typename T>
class DynamicValueProvider
{
public:
    virtual ~DynamicValueProvider() = default;
    virtual int getValue(const tezControllableAPI::ParameterValue* value, T* out) = 0;
    virtual int setValue(const tezControllableAPI::ParameterValue* value, T newValue) = 0;
};
}
