#pragma once
#include "controllable/api/ParameterType.h"
#include <juce_events/juce_events.h>

namespace tezControllableLib
{
// Drains one parameter type's FIFO on the message thread every 20 ms.
class AsyncUpdateTimer : public juce::Timer
{
public:
    static constexpr int intervalMilliseconds = 20;

    explicit AsyncUpdateTimer(tezControllableAPI::ParameterType* servedType) : type(servedType) {}

    void timerCallback() override { type->timerCallback(); }

private:
    tezControllableAPI::ParameterType* type;
};
}
