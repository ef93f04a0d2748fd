#pragma once

#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"
#include "dsp/tezFactory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

// A ring of capacity samples (a power of two). The fill level is (write - read) mod
// capacity, so a ring holds at most capacity - 1 samples: ask for one more than the
// largest amount it must hold. Not thread-safe; memory comes from tezAllocator.
template <typename T>
class CRingBuffer
{
    static_assert(std::is_trivially_copyable<T>::value, "CRingBuffer holds plain values only");

public:
    // Capacity = the smallest power of two >= size; samples zeroed. Returns 5000003 for
    // size 0 or a size too large; throws std::bad_alloc.
    static int CreateInstance(CRingBuffer<T>*& out, unsigned size) { return create(out, size, true); }
    // The same without clearing the samples.
    static int CreateInstanceWithoutReset(CRingBuffer<T>*& out, unsigned size) { return create(out, size, false); }
    static int DestroyInstance(CRingBuffer<T>*& ring) { return tezDestroyInstance(ring, tezError::kInvalidParamError); }

    ~CRingBuffer() { tezAllocator::free(m_pSamples); }

    int GetSize() const { return m_iCapacity; }
    int GetSamplesInBuffer() const { return (m_iWriteIdx - m_iReadIdx) & m_iMask; }

    // Indices and samples to zero.
    void Reset()
    {
        m_iReadIdx = m_iWriteIdx = m_iLastReadStart = 0;
        std::memset(static_cast<void*>(m_pSamples), 0, sizeof(T) * static_cast<size_t>(m_iCapacity));
    }

    int GetReadIdx() const { return m_iReadIdx; }
    int GetWriteIdx() const { return m_iWriteIdx; }
    // Start index of the last Get.
    int GetLastReadStartIdx() const { return m_iLastReadStart; }
    void SetReadIdx(int index) { m_iReadIdx = index & m_iMask; }
    void SetWriteIdx(int index) { m_iWriteIdx = index & m_iMask; }
    void IncReadIdx(int count) { m_iReadIdx = (m_iReadIdx + count) & m_iMask; }
    void IncWriteIdx(int count) { m_iWriteIdx = (m_iWriteIdx + count) & m_iMask; }

    // Writes at the write index and advances it.
    void PutPostInc(T value)
    {
        m_pSamples[m_iWriteIdx] = value;
        m_iWriteIdx = (m_iWriteIdx + 1) & m_iMask;
    }
    void PutPostInc(const T* src, int count)
    {
        copyIn(m_iWriteIdx, src, count);
        IncWriteIdx(count);
    }

    // Reads count samples from the read index (wrapping) without consuming them.
    void Get(T* dst, int count)
    {
        m_iLastReadStart = m_iReadIdx;
        copyOut(dst, m_iReadIdx, count);
    }
    void GetPostInc(T* dst, int count)
    {
        Get(dst, count);
        IncReadIdx(count);
    }
    T GetPostInc()
    {
        const T value = m_pSamples[m_iReadIdx];
        m_iReadIdx = (m_iReadIdx + 1) & m_iMask;
        return value;
    }
    // Sample offset positions after the read index (negative: before it).
    T GetAt(int offset) const { return m_pSamples[(m_iReadIdx + offset) & m_iMask]; }

    static void* operator new(std::size_t numBytes) { return tezAllocator::malloc(static_cast<int>(numBytes), 8); }
    static void operator delete(void* p) { tezAllocator::free(p); }

private:
    explicit CRingBuffer(int capacity) : m_iCapacity(capacity), m_iMask(capacity - 1)
    {
        if (capacity > INT_MAX / static_cast<int>(sizeof(T)))
            throw std::bad_alloc();
        m_pSamples = static_cast<T*>(tezAllocator::malloc(capacity * static_cast<int>(sizeof(T)), 8));
    }

    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    static int create(CRingBuffer<T>*& out, unsigned size, bool clear)
    {
        out = nullptr;
        if (size == 0 || size > (1u << 30))
            return tezDspError::kInvalidParamError;
        int capacity = 1;
        while (static_cast<unsigned>(capacity) < size)
            capacity <<= 1;
        auto* ring = new CRingBuffer<T>(capacity);
        if (clear)
            ring->Reset();
        out = ring;
        return tezDspError::kNoError;
    }

    void copyIn(int start, const T* src, int count)
    {
        if (count <= 0)
            return;
        const int first = std::min(count, m_iCapacity - start);
        std::memcpy(static_cast<void*>(m_pSamples + start), src, sizeof(T) * static_cast<size_t>(first));
        if (count > first)
            std::memcpy(static_cast<void*>(m_pSamples), src + first, sizeof(T) * static_cast<size_t>(count - first));
    }

    void copyOut(T* dst, int start, int count) const
    {
        if (count <= 0)
            return;
        const int first = std::min(count, m_iCapacity - start);
        std::memcpy(static_cast<void*>(dst), m_pSamples + start, sizeof(T) * static_cast<size_t>(first));
        if (count > first)
            std::memcpy(static_cast<void*>(dst + first), m_pSamples, sizeof(T) * static_cast<size_t>(count - first));
    }

    int m_iReadIdx = 0;
    int m_iWriteIdx = 0;
    int m_iLastReadStart = 0;
    int m_iCapacity;
    int m_iMask;
    T* m_pSamples = nullptr;
};
