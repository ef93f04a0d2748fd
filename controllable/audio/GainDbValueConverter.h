#pragma once
#include "controllable/lib/DefaultValueConverter.h"

namespace tezControllableAudio
{
// Decibel text of a gain: "+6.0dB", "0.0dB", "-80dB" (whole decibels from
// 10 dB away from 0 on). Reading accepts the text with or without "dB".
class GainDbValueConverter : public tezControllableLib::DefaultValueConverter
{
public:
    using tezControllableLib::DefaultValueConverter::convert;

    int convert(const double& from, juce::String* to) const override;
    int convert(const juce::String& from, double* to) const override;
};
}
