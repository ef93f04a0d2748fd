/*
 * Tests tezAllocator's byte counter and the replaceable allocation functions installed through
 * tezAllocatorIf. Counting stubs record how often custom malloc and free run, and failing stubs
 * return null to simulate exhaustion. The counter is process-wide and cumulative, so tests compare
 * differences from a starting value. DefaultAllocatorGuard puts the default functions back, since
 * a stub left installed would affect later tests.
 */
#include "dsp/tezAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
int customMallocCalls = 0;
int customFreeCalls = 0;

void* countingMalloc(int numBytes, tezAlloc::MemoryAlignment_t)
{
    ++customMallocCalls;
    // The alignment argument is ignored; only the call count matters here.
    return std::malloc(static_cast<size_t>(numBytes));
}

void countingFree(void* p)
{
    ++customFreeCalls;
    std::free(p);
}

void* failingMalloc(int, tezAlloc::MemoryAlignment_t)
{
    return nullptr;
}

void* failingRealloc(void*, int, tezAlloc::MemoryAlignment_t)
{
    return nullptr;
}

// Restores the default functions even when a test fails half-way.
struct DefaultAllocatorGuard
{
    ~DefaultAllocatorGuard()
    {
        // Passing null to each setter restores the default function.
        tezAllocatorIf::setCustomAllocator(nullptr);
        tezAllocatorIf::setCustomReallocator(nullptr);
        tezAllocatorIf::setCustomDeallocator(nullptr);
    }
};
}

TEST(TezAllocator, MallocCountsBytesAndFreeDoesNot)
{
    const int64_t before = tezAllocator::getNumOfBytesAllocated();
    void* p = tezAllocator::malloc(1000, 8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tezAllocator::getNumOfBytesAllocated() - before, 1000);
    p = tezAllocator::realloc(p, 4000, 8);
    // Growing a block through realloc and then freeing it leave the counter where malloc put it.
    EXPECT_EQ(tezAllocator::getNumOfBytesAllocated() - before, 1000);
    tezAllocator::free(p);
    EXPECT_EQ(tezAllocator::getNumOfBytesAllocated() - before, 1000);
}

TEST(TezAllocator, CustomFunctionsAreUsedAndNullRestoresDefaults)
{
    DefaultAllocatorGuard guard;
    customMallocCalls = customFreeCalls = 0;
    tezAllocatorIf::setCustomAllocator(countingMalloc);
    tezAllocatorIf::setCustomDeallocator(countingFree);
    tezAllocator::free(tezAllocator::malloc(16, 16));
    EXPECT_EQ(customMallocCalls, 1);
    EXPECT_EQ(customFreeCalls, 1);

    tezAllocatorIf::setCustomAllocator(nullptr);
    tezAllocatorIf::setCustomDeallocator(nullptr);
    // Once defaults are restored, the stubs no longer run and their counts stay at 1.
    tezAllocator::free(tezAllocator::malloc(16, 16));
    EXPECT_EQ(customMallocCalls, 1);
    EXPECT_EQ(customFreeCalls, 1);
}

TEST(TezAllocator, NullFromTheUnderlyingFunctionThrowsWithoutCounting)
{
    DefaultAllocatorGuard guard;
    const int64_t before = tezAllocator::getNumOfBytesAllocated();
    tezAllocatorIf::setCustomAllocator(failingMalloc);
    EXPECT_THROW(tezAllocator::malloc(64, 8), std::bad_alloc);
    // A failed allocation must not add to the byte count.
    EXPECT_EQ(tezAllocator::getNumOfBytesAllocated(), before);

    tezAllocatorIf::setCustomAllocator(nullptr);
    void* p = tezAllocator::malloc(64, 8);
    tezAllocatorIf::setCustomReallocator(failingRealloc);
    // The failed realloc throws, and p is then freed by the test.
    EXPECT_THROW(tezAllocator::realloc(p, 128, 8), std::bad_alloc);
    tezAllocator::free(p);
}

TEST(TezAllocator, NegativeSizeThrows)
{
    EXPECT_THROW(tezAllocator::malloc(-1, 8), std::bad_alloc);
}
