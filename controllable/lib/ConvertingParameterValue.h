/*
 * Builds every typed getter and setter of a value on one native kind T. Getters read the raw T,
 * let an applicable modifier rewrite it, then convert it to the requested kind. Setters convert
 * the incoming kind to T and pass it to validateSetAndInform only if the conversion returned 0.
 * Conversions use the parameter's converter, or the shared DefaultValueConverter when there is
 * none.
 */
#pragma once
#include "controllable/lib/GenericParameterValue.h"
#include "controllable/lib/DefaultValueConverter.h"

namespace tezControllableLib
{
// Implements the four getters and setters of a value of kind T through the
// parameter's converter.
template <typename T>
class ConvertingParameterValue : public GenericParameterValue<T>
{
public:
    using GenericParameterValue<T>::GenericParameterValue;

    T getGeneric() override
    {
        const T raw = this->getRawValue();
        if (auto* modifier = this->getApplicableModifier())
        {
            T out = raw;
            modifier->modifyOnGet(this, raw, &out);
            return out;
        }
        return raw;
    }

    juce::String getString() override
    {
        const auto& converter = converterOrDefault();
        // An undefined value reports the converter's undefined string instead of converting its
        // raw value; the numeric getters have no such case.
        if (this->isUndefined())
            return converter.getUndefinedString();
        return convertTo<juce::String>(converter);
    }

    double getFloat() override { return convertTo<double>(converterOrDefault()); }
    int getInt() override { return convertTo<int>(converterOrDefault()); }
    bool getBool() override { return convertTo<bool>(converterOrDefault()); }

    int setString(const juce::String& value) override { return convertAndSet(value); }
    int setFloat(const double& value) override { return convertAndSet(value); }
    int setInt(const int& value) override { return convertAndSet(value); }
    int setBool(const bool& value) override { return convertAndSet(value); }

protected:
    const tezControllableAPI::ValueConverter& converterOrDefault() const
    {
        if (auto* converter = this->getConverter())
            return *converter;
        return DefaultValueConverter::getFallback();
    }

    template <typename U>
    U convertTo(const tezControllableAPI::ValueConverter& converter)
    {
        U out {};
        converter.convert(this->getGeneric(), &out);
        return out;
    }

    template <typename U>
    int convertAndSet(const U& value)
    {
        T converted {};
        const int code = converterOrDefault().convert(value, &converted);
        // A non-zero conversion code is returned unchanged, and nothing is stored.
        if (code != 0)
            return code;
        return this->validateSetAndInform(converted);
    }
};
}
