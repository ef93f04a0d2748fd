/*
 * Reads one entry of a value list as T through ValueKind; the list and the index are fixed at
 * construction.
 */
#pragma once
#include "controllable/handle/ValueKind.h"
#include "controllable/handle/ValueWrapper.h"

namespace tezControllableHandle
{
// Typed read access to one entry of a value list.
template <typename T>
class AbstractListValueWrapper : public ValueWrapper
{
public:
    AbstractListValueWrapper(tezControllableAPI::ParameterValueList* wrappedList, int entryIndex)
        : list(wrappedList), index(entryIndex)
    {
    }

    // T{} when the index is outside the list.
    T getPrimitiveValue() const
    {
        // A wrapper made from a handle without a list reads as T{} at every index.
        if (list == nullptr)
            return T {};
        auto entry = list->getValue(index);
        return entry != nullptr ? ValueKind<T>::get(*entry) : T {};
    }

    // The index is kept as given; it is checked only when the value is read.
    int getIndex() const { return index; }

private:
    tezControllableAPI::ParameterValueList::Ptr list;
    int index;
};

using FloatListValueWrapper = AbstractListValueWrapper<double>;
using IntListValueWrapper = AbstractListValueWrapper<int>;
using BoolListValueWrapper = AbstractListValueWrapper<bool>;
using StringListValueWrapper = AbstractListValueWrapper<juce::String>;
}
