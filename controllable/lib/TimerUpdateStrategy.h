#pragma once
#include "controllable/lib/AbstractChangeListenerStrategy.h"
#include <juce_events/juce_events.h>

namespace tezControllableLib
{
// Announces on every tick of its own message-thread timer, changed or not;
// the changes themselves are not announced.
class TimerUpdateStrategy : public AbstractChangeListenerStrategy, private juce::Timer
{
public:
    TimerUpdateStrategy(tezControllableAPI::Parameter* owner, int intervalMilliseconds)
        : AbstractChangeListenerStrategy(owner)
    {
        startTimer(intervalMilliseconds);
    }

    ~TimerUpdateStrategy() override { stopTimer(); }

    void onValueChanged() override {}

private:
    void timerCallback() override
    {
        if (parameter != nullptr)
            parameter->informChangeListeners(false, false);
    }
};
}
