#include "controllable/lib/LockFreeParameterFifo.h"
#include <iostream>

namespace tezControllableLib
{
LockFreeParameterFifo::LockFreeParameterFifo() : buffer((size_t) capacity, nullptr) {}

bool LockFreeParameterFifo::push(tezControllableAPI::Parameter* parameter)
{
    const juce::ScopedLock scopedLock(writeLock);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite(1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
    {
        std::cerr << "overrun in LockFreeParameterFifo, freespace is " << fifo.getFreeSpace() << "/"
                  << fifo.getTotalSize() << std::endl;
        return false;
    }
    buffer[(size_t) (size1 > 0 ? start1 : start2)] = parameter;
    fifo.finishedWrite(1);
    return true;
}

bool LockFreeParameterFifo::pop(tezControllableAPI::Parameter*& parameter)
{
    // The slot is read under the writers' lock because a deleted parameter's
    // entries are nulled in place from other threads.
    const juce::ScopedLock scopedLock(writeLock);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return false;
    auto& slot = buffer[(size_t) (size1 > 0 ? start1 : start2)];
    parameter = slot;
    slot = nullptr;
    fifo.finishedRead(1);
    return true;
}

void LockFreeParameterFifo::nullEntriesOf(tezControllableAPI::Parameter* parameter)
{
    const juce::ScopedLock scopedLock(writeLock);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(fifo.getNumReady(), start1, size1, start2, size2);
    for (int index = start1; index < start1 + size1; ++index)
        if (buffer[(size_t) index] == parameter)
            buffer[(size_t) index] = nullptr;
    for (int index = start2; index < start2 + size2; ++index)
        if (buffer[(size_t) index] == parameter)
            buffer[(size_t) index] = nullptr;
}

void LockFreeParameterFifo::clear()
{
    // Discards the entries too: a queue of nulls would still block writers.
    const juce::ScopedLock scopedLock(writeLock);
    std::fill(buffer.begin(), buffer.end(), nullptr);
    fifo.finishedRead(fifo.getNumReady());
}
}
