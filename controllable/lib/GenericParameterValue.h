#pragma once
#include "controllable/lib/AbstractParameterValue.h"
#include "controllable/lib/RawValueStore.h"
#include <cmath>

namespace tezControllableLib
{
// A value whose native kind is T (double, juce::String, int or bool).
// Set path: clamp to the parameter's defined range, apply the modifier's
// onSet, store, and when the stored number changed refresh the choice index
// and tell the update strategy.
// Any thread may get and set: the stored number or text is kept whole
// (RawValueStore), the undefined flag and choice index are atomic. Two
// writers racing both succeed, the later store wins, and each one that
// changed the stored value informs.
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

    virtual T getRawValue() const { return rawValue.load(); }

    virtual void setRawValue(const T& value)
    {
        const T previous = rawValue.exchange(value);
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
        // Found first, stored once: a reader never sees the -1 of a search
        // that is still going on.
        int found = -1;
        if (parameter != nullptr)
            if (auto* choices = parameter->getChoices())
                for (int index = 0; index < choices->getSize(); ++index)
                {
                    auto choice = choices->getValue(index);
                    if (choice == nullptr || choice->isUndefined())
                        continue;
                    if (matchesChoice(*choice))
                    {
                        found = index;
                        break;
                    }
                }
        choiceIndex = found;
    }

    // Where the stored number lives, for shortcuts and handles that read it
    // without virtual calls (numbers only; text has none). Valid while this
    // value object lives.
    template <typename U = T, std::enable_if_t<std::is_arithmetic_v<U>, int> = 0>
    std::atomic<T>* getRawValuePointer()
    {
        return rawValue.address();
    }

    // Whole-number access through such a pointer, lock-free.
    static T loadRaw(const std::atomic<T>* source) { return source->load(std::memory_order_acquire); }
    static void storeRaw(std::atomic<T>* destination, const T& value)
    {
        destination->store(value, std::memory_order_release);
    }
    static T exchangeRaw(std::atomic<T>* destination, const T& value)
    {
        return destination->exchange(value, std::memory_order_acq_rel);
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

    RawValueStore<T> rawValue;
};
}
