#pragma once
#include "controllable/api/Parameter.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/api/ValueConverter.h"
#include "controllable/api/ValueModifier.h"
#include "controllable/lib/GenericParameterValue.h"

namespace tezControllableLib
{
// A direct handle on the number behind a parameter value, however many
// forwarding layers lie between, for audio code: get() and set() take no
// lock and allocate nothing. A write does not clamp, keeps the value's
// undefined flag and bypasses the update strategy; listeners hear of it
// through the parameter's normal routing when the number changed.
// Bind (updateTarget) on one thread before use; the final value must live
// as long as the shortcut is used (the shortcut holds it counted).
template <typename T>
class GenericShortcutValue
{
public:
    virtual ~GenericShortcutValue() = default;

    // Records the forwarding chain from `value` to the final value of kind T.
    virtual void followForwards(tezControllableAPI::ParameterValue* value) = 0;

    void updateTarget(tezControllableAPI::ParameterValue* value)
    {
        recordedValues.clear();
        modifiers.clear();
        converters.clear();
        rawValue = nullptr;
        finalParameter = nullptr;
        hasChoices = false;
        hasModifiers = false;
        followForwards(value);
        afterTargetValueFound();
    }

    // Users check isBound() first and keep a value of their own otherwise.
    bool isBound() const { return rawValue != nullptr; }
    tezControllableAPI::Parameter* getFinalParameter() const { return finalParameter; }

    T get() const
    {
        T x = GenericParameterValue<T>::loadRaw(rawValue);
        if (hasModifiers)
            for (int index = 0; index < recordedValues.size(); ++index)
                if (auto* modifier = modifiers.getUnchecked(index).get())
                {
                    T out = x;
                    modifier->modifyOnGet(recordedValues.getUnchecked(index), x, &out);
                    x = out;
                }
        return x;
    }

    void set(const T& value)
    {
        if (store(value) && finalParameter != nullptr)
            finalParameter->informChangeListeners(true, false);
    }

    // set() without the announcement, for callers that must announce later
    // (outside a lock of their own); answers whether the number changed.
    bool store(const T& value)
    {
        if (rawValue == nullptr)
            return false;
        T v = value;
        if (hasModifiers)
            for (int index = 0; index < recordedValues.size(); ++index)
                if (auto* modifier = modifiers.getUnchecked(index).get())
                {
                    T out = v;
                    modifier->modifyOnSet(recordedValues.getUnchecked(index), v, &out);
                    v = out;
                }
        const T previous = GenericParameterValue<T>::exchangeRaw(rawValue, v);
        if (hasChoices)
            recordedValues.getLast()->updateChoiceIndex();
        return GenericParameterValue<T>::differs(previous, v);
    }

protected:
    void record(tezControllableAPI::ParameterValue* value)
    {
        recordedValues.add(value);
        modifiers.add(value->getModifier());
        converters.add(value->getConverter());
    }

    void recordFinal(GenericParameterValue<T>* value)
    {
        record(value);
        rawValue = value->getRawValuePointer();
    }

private:
    void afterTargetValueFound()
    {
        if (recordedValues.isEmpty())
            return;
        finalParameter = recordedValues.getLast()->getParameter();
        if (finalParameter != nullptr)
            if (auto* choices = finalParameter->getChoices())
                hasChoices = choices->getSize() > 0;
        for (auto& modifier : modifiers)
            if (modifier != nullptr)
                hasModifiers = true;
    }

    std::atomic<T>* rawValue = nullptr;
    bool hasChoices = false;
    bool hasModifiers = false;
    tezControllableAPI::Parameter* finalParameter = nullptr;
    juce::ReferenceCountedArray<tezControllableAPI::ParameterValue> recordedValues;
    juce::Array<tezControllableAPI::ValueModifier::Ptr> modifiers;
    juce::Array<tezControllableAPI::ValueConverter::Ptr> converters;
};
}
