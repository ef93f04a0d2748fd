#pragma once
#include "controllable/api/Parameter.h"
#include <vector>

namespace tezControllableLib
{
// Carries changed parameters from any thread to the message thread. Writers
// serialise on a short lock (no allocation: the buffer is made once); the
// single reader is the type's timer on the message thread. Holds at most
// capacity - 1 entries; a push into a full FIFO is dropped with a line on
// the standard error stream.
class LockFreeParameterFifo
{
public:
    static constexpr int capacity = 65536;

    LockFreeParameterFifo();

    bool push(tezControllableAPI::Parameter* parameter);
    // Pops one entry into `parameter` (null when its parameter has gone);
    // answers false when empty.
    bool pop(tezControllableAPI::Parameter*& parameter);
    int getNumReady() const { return fifo.getNumReady(); }
    int getFreeSpace() const { return fifo.getFreeSpace(); }

    void nullEntriesOf(tezControllableAPI::Parameter* parameter);
    // Drops every queued entry.
    void clear();

private:
    juce::CriticalSection writeLock;
    juce::AbstractFifo fifo { capacity };
    std::vector<tezControllableAPI::Parameter*> buffer;

    JUCE_DECLARE_NON_COPYABLE(LockFreeParameterFifo)
};
}
