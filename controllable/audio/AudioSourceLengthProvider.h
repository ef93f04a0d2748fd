#pragma once
#include "controllable/audio/AudioSourceProvider.h"
#include "controllable/lib/DynamicValueProvider.h"

namespace tezControllableAudio
{
// Reports the total length in samples of a provider's positionable source
// (0 without one) to a dynamic int value; read only. Lengths beyond the int
// range read as the largest int.
class AudioSourceLengthProvider : public tezControllableLib::DynamicValueProvider<int>
{
public:
    explicit AudioSourceLengthProvider(AudioSourceProvider* lengthOf) : provider(lengthOf) {}

    int getValue(const tezControllableAPI::ParameterValue*, int* out) override
    {
        auto* source = provider != nullptr ? provider->getPositionableAudioSource() : nullptr;
        *out = source != nullptr
                   ? (int) juce::jmin<juce::int64>(source->getTotalLength(), std::numeric_limits<int>::max())
                   : 0;
        return 0;
    }

    int setValue(const tezControllableAPI::ParameterValue*, int) override { return 1; }

private:
    AudioSourceProvider::Ptr provider;
};
}
