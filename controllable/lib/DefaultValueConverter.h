/*
 * Converts between double, int, bool and juce::String through twelve overrides, each returning an
 * int status, while the using declaration keeps the base class's other convert overloads visible.
 * It also holds the text that getUndefinedString reports, given at construction or set later.
 */
#pragma once
#include "controllable/api/ValueConverter.h"

namespace tezControllableLib
{
// The plain conversions between the four kinds. Never fails: unparsable
// text reads as 0 through JUCE's parsers.
class DefaultValueConverter : public tezControllableAPI::ValueConverter
{
public:
    DefaultValueConverter() = default;
    explicit DefaultValueConverter(const juce::String& undefinedText) : undefinedString(undefinedText) {}

    using tezControllableAPI::ValueConverter::convert;

    int convert(const double& from, juce::String* to) const override;
    int convert(const int& from, juce::String* to) const override;
    int convert(const bool& from, juce::String* to) const override;

    int convert(const juce::String& from, double* to) const override;
    int convert(const int& from, double* to) const override;
    int convert(const bool& from, double* to) const override;

    int convert(const juce::String& from, int* to) const override;
    int convert(const double& from, int* to) const override;
    int convert(const bool& from, int* to) const override;

    int convert(const juce::String& from, bool* to) const override;
    int convert(const double& from, bool* to) const override;
    int convert(const int& from, bool* to) const override;

    juce::String getUndefinedString() const override { return undefinedString; }
    // Not const and not an override, so the const reference that getFallback returns cannot change
    // the fallback's text.
    void setUndefinedString(const juce::String& text) { undefinedString = text; }

    // Used by values whose parameter offers no converter.
    static const DefaultValueConverter& getFallback();

private:
    juce::String undefinedString;
};
}
