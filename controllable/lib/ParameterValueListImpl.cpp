/*
 * Implements the list operations of ParameterValueListImpl. New entries are always built by the
 * owning parameter's type with this list's role, then filled by copying, either from the
 * parameter's default value or from a given source. Index-based calls answer 1 outside 0..size-1
 * and touch nothing. copyFrom rebuilds the whole list from another list while change announcements
 * are held back.
 */
#include "controllable/lib/ParameterValueListImpl.h"
#include "controllable/api/ParameterType.h"
#include "controllable/lib/ParameterSuspender.h"

namespace tezControllableLib
{
int ParameterValueListImpl::setValue(int index, ParameterValue* value)
{
    // For an out-of-range index nothing is written and 1 is returned; otherwise the element's own
    // copyFrom result is passed through.
    if (index < 0 || index >= values.size())
        return 1;
    return values.getUnchecked(index)->copyFrom(value);
}

tezControllableAPI::ParameterValue* ParameterValueListImpl::createValue()
{
    // Without an owner or a type no value can be built, so every add operation then answers
    // nullptr or 1.
    if (parameter == nullptr || parameter->getType() == nullptr)
        return nullptr;
    return parameter->getType()->createValue(parameter, role);
}

tezControllableAPI::ParameterValue* ParameterValueListImpl::addValue()
{
    auto* value = createValue();
    if (value == nullptr)
        return nullptr;
    values.add(value);
    // parameter is non-null here because createValue succeeded; the new entry starts as a copy of
    // the default value.
    value->copyFrom(parameter->getDefaultValue());
    return value;
}

tezControllableAPI::ParameterValue* ParameterValueListImpl::addValue(ParameterValue* source)
{
    auto* value = createValue();
    if (value == nullptr)
        return nullptr;
    values.add(value);
    value->copyFrom(source);
    return value;
}

int ParameterValueListImpl::addFloat(double value)
{
    auto* added = addValue();
    // The entry is appended holding the default and then set, so the return code is the setter's.
    return added != nullptr ? added->setFloat(value) : 1;
}

int ParameterValueListImpl::addString(juce::String value)
{
    auto* added = addValue();
    return added != nullptr ? added->setString(value) : 1;
}

int ParameterValueListImpl::addInt(int value)
{
    auto* added = addValue();
    return added != nullptr ? added->setInt(value) : 1;
}

int ParameterValueListImpl::addBool(bool value)
{
    auto* added = addValue();
    return added != nullptr ? added->setBool(value) : 1;
}

int ParameterValueListImpl::removeValue(int index)
{
    if (index < 0 || index >= values.size())
        return 1;
    values.remove(index);
    return 0;
}

int ParameterValueListImpl::removeValue(ParameterValue* value)
{
    const int index = values.indexOf(value);
    if (index < 0)
        return 1;
    values.remove(index);
    return 0;
}

void ParameterValueListImpl::removeAllValues()
{
    // Removes from the back one entry at a time; an empty list is left as it is.
    while (! values.isEmpty())
        values.removeLast();
}

int ParameterValueListImpl::replaceWith(tezControllableAPI::ParameterValueList* replacement)
{
    // The parameter performs the swap; without an owner nothing happens, and 0 is returned either
    // way.
    if (parameter != nullptr)
        parameter->replaceValueList(this, replacement);
    return 0;
}

int ParameterValueListImpl::copyFrom(tezControllableAPI::ParameterValueList* other)
{
    // Copying from itself would clear the list before reading it, so the call returns at once.
    if (other == this)
        return 0;
    ParameterSuspender suspender;
    // Suspension is requested only for a parameter that some counted pointer holds; the suspender
    // lives until the method returns.
    if (parameter != nullptr && parameter->getReferenceCount() > 0)
        suspender.suspend(parameter);
    removeAllValues();
    // A null source leaves this list empty; otherwise each source entry becomes a fresh value of
    // this list's type and role.
    if (other != nullptr)
        for (int index = 0; index < other->getSize(); ++index)
            addValue(other->getValue(index).get());
    return 0;
}
}
