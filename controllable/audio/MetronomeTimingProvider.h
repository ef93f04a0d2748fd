#pragma once

namespace tezControllableAudio
{
// Supplied by the user of the metronome: when the next click is due.
class MetronomeTimingProvider
{
public:
    virtual ~MetronomeTimingProvider() = default;
    // Given the time of the click just played (or pending), the time of the
    // next one in the chain timeline's units; the same time schedules none.
    virtual double getNextClickTime(double time) = 0;
};
}
