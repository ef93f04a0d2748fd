/*
 * Typed add, read and count over an optional choice list; without a list these give an error code,
 * a wrapper over no list, or zero.
 */
#pragma once
#include "controllable/handle/AbstractListValueWrapper.h"

namespace tezControllableHandle
{
// Typed editing of a parameter's choices.
template <typename T, typename ListWrapper>
class AbstractChoicesWrapper
{
public:
    AbstractChoicesWrapper() = default;
    explicit AbstractChoicesWrapper(tezControllableAPI::ParameterValueList* choicesList) : choices(choicesList) {}

    // Returns 1 without a list, the same error code the parameter handles use.
    int addChoiceValue(const T& choice) { return choices != nullptr ? ValueKind<T>::add(*choices, choice) : 1; }
    // A missing list is passed on as null, so the entry then reads as T{}.
    ListWrapper getListValue(int index) const { return ListWrapper(choices.get(), index); }
    int getSize() const { return choices != nullptr ? choices->getSize() : 0; }

private:
    tezControllableAPI::ParameterValueList::Ptr choices;
};

using FloatChoicesWrapper = AbstractChoicesWrapper<double, FloatListValueWrapper>;
using IntChoicesWrapper = AbstractChoicesWrapper<int, IntListValueWrapper>;
using StringChoicesWrapper = AbstractChoicesWrapper<juce::String, StringListValueWrapper>;
}
