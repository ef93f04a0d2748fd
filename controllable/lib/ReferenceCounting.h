#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableLib
{
// Hands a freshly built object to a caller that expects a new object with a
// reference count of zero, without deleting it. Building it under a counted
// pointer keeps it alive while its parts take and drop references to it.
template <typename T>
T* releaseToCaller(juce::ReferenceCountedObjectPtr<T>& pointer)
{
    T* object = pointer.get();
    if (object == nullptr)
        return nullptr;
    object->incReferenceCount();
    pointer = nullptr;
    object->decReferenceCountWithoutDeleting();
    return object;
}
}
