#pragma once
#include "controllable/api/Parameter.h"
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>

namespace tezControllableLib
{
// Carries changed parameters from any thread to the message thread.
//
// push() may run on the audio thread: it takes no lock, allocates nothing and
// writes nothing out (a bounded queue of atomic slots, each with a sequence
// number that says whose turn it is). A push into a full queue is dropped and
// counted; the reader reports the count later (reportDropped, called from the
// type's timer on the message thread). Holds at most capacity - 1 entries.
//
// The entries are raw pointers, not counted: a parameter nulls its entries
// when it is deleted (nullEntriesOf). The reader is the type's timer on the
// message thread; pop() and clear() are safe from several threads, but
// delivering a popped entry is only safe where the parameter cannot be
// deleted meanwhile, which is why the message thread does it.
class LockFreeParameterFifo
{
public:
    static constexpr int capacity = 65536;

    LockFreeParameterFifo();

    // Any thread. Answers false, counting the drop, when the queue is full.
    bool push(tezControllableAPI::Parameter* parameter);
    // Pops one entry into `parameter` (null when its parameter has gone);
    // answers false when empty.
    bool pop(tezControllableAPI::Parameter*& parameter);
    int getNumReady() const;
    int getFreeSpace() const { return capacity - 1 - getNumReady(); }

    // Any thread: nulls the queued entries of a parameter that is going away.
    void nullEntriesOf(tezControllableAPI::Parameter* parameter);
    // Drops every queued entry.
    void clear();

    // Pushes dropped since the last report; writes one overrun line to `out`
    // when there were any and starts counting again. Answers the count.
    int reportDropped(std::ostream& out);

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        std::atomic<tezControllableAPI::Parameter*> parameter { nullptr };
    };
    static_assert(std::atomic<size_t>::is_always_lock_free
                      && std::atomic<tezControllableAPI::Parameter*>::is_always_lock_free
                      && std::atomic<int>::is_always_lock_free,
                  "push() runs on the audio thread");
    static constexpr size_t mask = (size_t) capacity - 1;
    static_assert((capacity & (capacity - 1)) == 0, "positions wrap by masking");

    std::unique_ptr<Slot[]> slots;
    // Positions only grow; a slot is position & mask. Apart, so that writers
    // and the reader do not share a cache line.
    alignas(64) std::atomic<size_t> writePosition { 0 };
    alignas(64) std::atomic<size_t> readPosition { 0 };
    alignas(64) std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE(LockFreeParameterFifo)
};
}
