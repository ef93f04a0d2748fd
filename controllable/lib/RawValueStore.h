#pragma once
#include <juce_core/juce_core.h>
#include <atomic>
#include <mutex>
#include <type_traits>

namespace tezControllableLib
{
// Where a parameter value keeps what it stores, readable and writable from
// any thread.
//
// Numbers (double, int, bool) are one std::atomic each and lock-free, so the
// audio thread may read and write them through a raw pointer (handles and
// shortcuts). Acquire/release: a thread that reads a number also sees what
// its writer did before storing it.
template <typename T, bool isNumber = std::is_arithmetic_v<T>>
class RawValueStore
{
public:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio thread reads and writes these numbers");

    T load() const noexcept { return number.load(std::memory_order_acquire); }
    T exchange(const T& value) noexcept { return number.exchange(value, std::memory_order_acq_rel); }
    std::atomic<T>* address() noexcept { return &number; }

private:
    std::atomic<T> number {};
};

// Text (juce::String) sits behind a mutex that is held only to copy or swap
// the string's pointer: no allocation and no release of old text inside it.
// It is never taken on the audio thread: no audio callback of this framework
// reads or writes a text value, and text has no raw pointer.
template <typename T>
class RawValueStore<T, false>
{
public:
    T load() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return text;
    }

    // Answers the previous text, released by the caller outside the lock.
    T exchange(const T& value)
    {
        T previous(value);
        {
            const std::lock_guard<std::mutex> guard(lock);
            std::swap(text, previous);
        }
        return previous;
    }

private:
    mutable std::mutex lock;
    T text {};
};
}
