#pragma once
#include "controllable/lib/DefaultValueConverter.h"

namespace tezControllableAudio
{
// Seconds as "mmm:ss.hh": minutes padded with blanks to three places,
// hundredths truncated. Reading back is the default conversion.
class DefaultTimeConverter : public tezControllableLib::DefaultValueConverter
{
public:
    using tezControllableLib::DefaultValueConverter::convert;

    int convert(const double& from, juce::String* to) const override;
};
}
