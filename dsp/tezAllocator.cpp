/*
 * Routes every library allocation through three replaceable function pointers and counts the bytes
 * that malloc hands out. The pointers start on thin wrappers over the C heap. tezAllocatorIf swaps
 * them, and a null argument puts the default back, so no pointer is ever null. malloc and realloc
 * turn a null result into std::bad_alloc.
 */
#include "dsp/tezAllocator.h"

#include <cstdlib>
#include <new>

tezAlloc::MallocFunction_t tezAllocator::m_pMalloc = tezAllocator::defaultMalloc;
tezAlloc::ReallocFunction_t tezAllocator::m_pRealloc = tezAllocator::defaultRealloc;
tezAlloc::FreeFunction_t tezAllocator::m_pFree = tezAllocator::defaultFree;
std::atomic<int64_t> tezAllocator::m_lByteCounter { 0 };

void* tezAllocator::malloc(int numBytes, tezAlloc::MemoryAlignment_t alignment)
{
    void* p = m_pMalloc(numBytes, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    // The count rises only after success, so a failed request leaves the total unchanged; it adds
    // the requested size, not what the heap reserved.
    m_lByteCounter.fetch_add(numBytes, std::memory_order_relaxed);
    return p;
}

void* tezAllocator::realloc(void* p, int numBytes, tezAlloc::MemoryAlignment_t alignment)
{
    void* result = m_pRealloc(p, numBytes, alignment);
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

void tezAllocator::free(void* p)
{
    m_pFree(p);
}

int64_t tezAllocator::getNumOfBytesAllocated()
{
    return m_lByteCounter.load(std::memory_order_relaxed);
}

// The system heap aligns to 16 bytes on every platform we build for, which covers
// both alignments the library asks for.
void* tezAllocator::defaultMalloc(int numBytes, tezAlloc::MemoryAlignment_t)
{
    // A negative size would wrap to a huge size_t, so answering null here makes the caller throw
    // std::bad_alloc instead.
    if (numBytes < 0)
        return nullptr;
    return std::malloc(static_cast<size_t>(numBytes));
}

void* tezAllocator::defaultRealloc(void* p, int numBytes, tezAlloc::MemoryAlignment_t)
{
    if (numBytes < 0)
        return nullptr;
    return std::realloc(p, static_cast<size_t>(numBytes));
}

void tezAllocator::defaultFree(void* p)
{
    std::free(p);
}

void tezAllocatorIf::setCustomAllocator(tezAlloc::MallocFunction_t function)
{
    tezAllocator::m_pMalloc = function != nullptr ? function : tezAllocator::defaultMalloc;
}

void tezAllocatorIf::setCustomReallocator(tezAlloc::ReallocFunction_t function)
{
    tezAllocator::m_pRealloc = function != nullptr ? function : tezAllocator::defaultRealloc;
}

void tezAllocatorIf::setCustomDeallocator(tezAlloc::FreeFunction_t function)
{
    tezAllocator::m_pFree = function != nullptr ? function : tezAllocator::defaultFree;
}
