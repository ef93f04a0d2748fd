#include "controllable/lib/LockFreeParameterFifo.h"
#include <ostream>

namespace tezControllableLib
{
// A slot whose sequence equals a position is free for the writer of that
// position; sequence position + 1 means written and ready for its reader;
// after reading, position + capacity frees it for the next lap.
LockFreeParameterFifo::LockFreeParameterFifo() : slots(new Slot[(size_t) capacity])
{
    for (size_t index = 0; index < (size_t) capacity; ++index)
        slots[index].sequence.store(index, std::memory_order_relaxed);
}

bool LockFreeParameterFifo::push(tezControllableAPI::Parameter* parameter)
{
    size_t position = writePosition.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;)
    {
        slot = &slots[position & mask];
        const auto lap = (std::ptrdiff_t)(slot->sequence.load(std::memory_order_acquire) - position);
        if (lap == 0)
        {
            // One slot stays empty, as in a classic ring buffer.
            const auto used = (std::ptrdiff_t)(position - readPosition.load(std::memory_order_acquire));
            if (used >= capacity - 1)
                break;
            if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                slot->parameter.store(parameter, std::memory_order_relaxed);
                slot->sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lap < 0)
            break; // the reader has not freed this slot yet: full
        else
            position = writePosition.load(std::memory_order_relaxed);
    }
    numDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool LockFreeParameterFifo::pop(tezControllableAPI::Parameter*& parameter)
{
    size_t position = readPosition.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;)
    {
        slot = &slots[position & mask];
        const auto lap = (std::ptrdiff_t)(slot->sequence.load(std::memory_order_acquire) - (position + 1));
        if (lap == 0)
        {
            if (readPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (lap < 0)
            return false;
        else
            position = readPosition.load(std::memory_order_relaxed);
    }
    // Exchanged, not read: nullEntriesOf may be nulling this slot right now.
    parameter = slot->parameter.exchange(nullptr, std::memory_order_acq_rel);
    slot->sequence.store(position + (size_t) capacity, std::memory_order_release);
    return true;
}

int LockFreeParameterFifo::getNumReady() const
{
    const size_t read = readPosition.load(std::memory_order_acquire);
    const size_t write = writePosition.load(std::memory_order_acquire);
    const auto ready = (std::ptrdiff_t)(write - read);
    return (int) juce::jlimit<std::ptrdiff_t>(0, capacity - 1, ready);
}

void LockFreeParameterFifo::nullEntriesOf(tezControllableAPI::Parameter* parameter)
{
    if (parameter == nullptr)
        return;
    // Everything written so far lies between the two positions; a slot read
    // meanwhile holds null or a newer entry, which the exchange leaves alone.
    const size_t read = readPosition.load(std::memory_order_acquire);
    const size_t write = writePosition.load(std::memory_order_acquire);
    for (size_t position = read; position != write && position - read < (size_t) capacity; ++position)
    {
        auto* expected = parameter;
        slots[position & mask].parameter.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }
}

void LockFreeParameterFifo::clear()
{
    tezControllableAPI::Parameter* discarded = nullptr;
    while (pop(discarded))
    {
    }
}

int LockFreeParameterFifo::reportDropped(std::ostream& out)
{
    const int dropped = numDropped.exchange(0, std::memory_order_relaxed);
    if (dropped > 0)
        out << "overrun in LockFreeParameterFifo, " << dropped << (dropped == 1 ? " change" : " changes")
            << " dropped, the queue holds " << capacity - 1 << std::endl;
    return dropped;
}
}
