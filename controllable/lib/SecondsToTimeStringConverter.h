#pragma once
#include "controllable/lib/DefaultValueConverter.h"

namespace tezControllableLib
{
// Shows seconds as "mmm:ss.mmm" (minutes right-aligned in three places,
// milliseconds truncated) and reads "m:ss.fff", "m:ss" or plain seconds.
class SecondsToTimeStringConverter : public DefaultValueConverter
{
public:
    using DefaultValueConverter::convert;

    int convert(const double& from, juce::String* to) const override;
    int convert(const juce::String& from, double* to) const override;
};
}
