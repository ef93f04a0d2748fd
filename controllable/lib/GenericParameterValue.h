#pragma once
#include "controllable/lib/AbstractParameterValue.h"
#include <cmath>

namespace tezControllableLib
{
// A value whose native kind is T (double, juce::String, int or bool).
// Set path: clamp to the parameter's defined range, apply the modifier's
// onSet, store, and when the stored number changed refresh the choice index
// and tell the update strategy.
template <typename T>
class GenericParameterValue : public AbstractParameterValue
{
public:
    using AbstractParameterValue::AbstractParameterValue;

    // The raw value through the modifier's onGet.
    virtual T getGeneric() = 0;

    virtual int validateSetAndInform(const T& value)
    {
        T out {};
        const int code = modifyAndValidate(value, &out);
        if (code == 0)
            return setAndInform(out);
        return code;
    }

    virtual int modifyAndValidate(const T& value, T* out)
    {
        T clamped = clampToRange(value);
        if (auto* modifier = getApplicableModifier())
            return modifier->modifyOnSet(this, clamped, out);
        *out = clamped;
        return 0;
    }

    virtual int setAndInform(const T& value)
    {
        setRawValue(value);
        return 0;
    }

    virtual T getRawValue() const { return loadRaw(&rawValue); }

    virtual void setRawValue(const T& value)
    {
        const T previous = loadRaw(&rawValue);
        storeRaw(&rawValue, value);
        undefined = false;
        if (differs(previous, value))
        {
            updateChoiceIndex();
            notifyValueChanged();
        }
    }

    void setUndefined() override
    {
        undefined = true;
        notifyValueChanged();
    }

    void updateChoiceIndex() override
    {
        choiceIndex = -1;
        if (parameter == nullptr)
            return;
        auto* choices = parameter->getChoices();
        if (choices == nullptr)
            return;
        for (int index = 0; index < choices->getSize(); ++index)
        {
            auto choice = choices->getValue(index);
            if (choice == nullptr || choice->isUndefined())
                continue;
            if (matchesChoice(*choice))
            {
                choiceIndex = index;
                return;
            }
        }
    }

    // Where the stored number lives, for shortcuts and handles that read it
    // without virtual calls. Valid while this value object lives.
    T* getRawValuePointer() { return &rawValue; }

    // Numbers are read and written whole (relaxed atomics): values are not
    // locked, and an audio thread may write one while the message thread
    // reads it. Strings are plain.
    static T loadRaw(const T* source)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            T out;
            __atomic_load(source, &out, __ATOMIC_RELAXED);
            return out;
        }
        else
            return *source;
    }

    static void storeRaw(T* destination, const T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            T copy = value;
            __atomic_store(destination, &copy, __ATOMIC_RELAXED);
        }
        else
            *destination = value;
    }

    static bool differs(const T& a, const T& b)
    {
        if constexpr (std::is_same_v<T, double>)
            return a != b || std::isnan(a) || std::isnan(b);
        else
            return a != b;
    }

protected:
    tezControllableAPI::ValueModifier* getApplicableModifier() const
    {
        auto* modifier = getModifier();
        return modifier != nullptr && modifier->isApplicableFor(this) ? modifier : nullptr;
    }

    // Ranges are in presented units, so the value is compared before the
    // modifier runs. Minimum and maximum themselves are never clamped (except
    // strings, which clamp in every role), bools never.
    T clampToRange(const T& value)
    {
        if (parameter == nullptr)
            return value;
        if constexpr (std::is_same_v<T, bool>)
            return value;
        else
        {
            if constexpr (! std::is_same_v<T, juce::String>)
                if (role == tezControllableAPI::MIN_VALUE || role == tezControllableAPI::MAX_VALUE)
                    return value;
            T result = value;
            auto* minValue = parameter->getMinValue();
            if (minValue != nullptr && minValue != this && ! minValue->isUndefined())
            {
                const T minimum = readAs(*minValue);
                if (result < minimum)
                    result = minimum;
            }
            auto* maxValue = parameter->getMaxValue();
            if (maxValue != nullptr && maxValue != this && ! maxValue->isUndefined())
            {
                const T maximum = readAs(*maxValue);
                if (maximum < result)
                    result = maximum;
            }
            return result;
        }
    }

    static T readAs(tezControllableAPI::ParameterValue& value)
    {
        if constexpr (std::is_same_v<T, double>)
            return value.getFloat();
        else if constexpr (std::is_same_v<T, int>)
            return value.getInt();
        else if constexpr (std::is_same_v<T, bool>)
            return value.getBool();
        else
            return value.getString();
    }

    bool matchesChoice(tezControllableAPI::ParameterValue& choice)
    {
        if constexpr (std::is_same_v<T, double>)
            return std::abs(choice.getFloat() - getFloat()) < 1e-7;
        else if constexpr (std::is_same_v<T, int>)
            return choice.getInt() == getInt();
        else if constexpr (std::is_same_v<T, bool>)
            return choice.getBool() == getBool();
        else
            return choice.getString() == getString();
    }

    T rawValue {};
};
}
