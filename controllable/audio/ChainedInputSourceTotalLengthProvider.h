#pragma once
#include "controllable/audio/ChainableAudioSourceProvider.h"
#include "controllable/lib/DynamicValueProvider.h"

namespace tezControllableAudio
{
// Reports the total length of a stage's chained input plus an offset
// (0 without an input or a positionable one); writes are accepted and ignored.
class ChainedInputSourceTotalLengthProvider : public tezControllableLib::DynamicValueProvider<int>
{
public:
    ChainedInputSourceTotalLengthProvider(ChainableAudioSourceProvider* stage, int lengthOffset)
        : provider(stage), offset(lengthOffset)
    {
    }

    int getValue(const tezControllableAPI::ParameterValue*, int* out) override
    {
        auto* input = provider != nullptr ? provider->getChainedInput() : nullptr;
        auto* source = input != nullptr ? input->getPositionableAudioSource() : nullptr;
        const juce::int64 length = source != nullptr ? source->getTotalLength() + offset : 0;
        *out =
            (int) juce::jlimit<juce::int64>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), length);
        return 0;
    }

    int setValue(const tezControllableAPI::ParameterValue*, int) override { return 0; }

private:
    ChainableAudioSourceProvider* provider;
    int offset;
};
}
