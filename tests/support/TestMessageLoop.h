#pragma once
#include <functional>
#include <juce_events/juce_events.h>

namespace TestMessageLoop
{
// Runs the message loop for about `milliseconds` (timers, async updates, repaints).
inline void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Runs the message loop until `done` answers true or `timeoutMs` has passed;
// answers whether `done` came true.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump(5);
    }
    return true;
}
}
