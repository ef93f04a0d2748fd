#pragma once

#include <atomic>
#include <cstdint>

namespace tezAlloc
{
// Alignment in bytes; the library asks for 8 (portable code) or 16.
typedef int MemoryAlignment_t;

typedef void* (*MallocFunction_t)(int numBytes, MemoryAlignment_t alignment);
typedef void* (*ReallocFunction_t)(void* p, int numBytes, MemoryAlignment_t alignment);
typedef void (*FreeFunction_t)(void* p);
}

// All memory of the engines and primitives goes through here, so a host program can
// route it to its own heap. Throws std::bad_alloc when the underlying function fails.
class tezAllocator
{
public:
    // Adds numBytes to the byte counter on success.
    static void* malloc(int numBytes, tezAlloc::MemoryAlignment_t alignment);
    // Leaves the byte counter as it is.
    static void* realloc(void* p, int numBytes, tezAlloc::MemoryAlignment_t alignment);
    // Leaves the byte counter as it is; a null pointer is passed on like any other.
    static void free(void* p);

    // Bytes ever handed out by malloc (never decreases).
    static int64_t getNumOfBytesAllocated();

    static void* defaultMalloc(int numBytes, tezAlloc::MemoryAlignment_t alignment);
    static void* defaultRealloc(void* p, int numBytes, tezAlloc::MemoryAlignment_t alignment);
    static void defaultFree(void* p);

private:
    friend class tezAllocatorIf;

    static tezAlloc::MallocFunction_t m_pMalloc;
    static tezAlloc::ReallocFunction_t m_pRealloc;
    static tezAlloc::FreeFunction_t m_pFree;
    // Relaxed atomic: two engines may allocate on different threads.
    static std::atomic<int64_t> m_lByteCounter;
};

// Replaces the allocator's functions. Call before any engine or primitive is created:
// memory must be freed by the function family that allocated it. A null argument
// restores the default.
class tezAllocatorIf
{
public:
    static void setCustomAllocator(tezAlloc::MallocFunction_t function);
    static void setCustomReallocator(tezAlloc::ReallocFunction_t function);
    static void setCustomDeallocator(tezAlloc::FreeFunction_t function);
};
