/*
 * Tests the creation and destruction helpers using Widget, which counts how many of its instances
 * are alive. tezCreateInstance runs a factory that returns a unique_ptr and maps each kind of
 * exception to one of the three codes in a tezCreationCodes. kDistinctCodes gives each kind its
 * own value, so a test can tell which one was chosen. tezHandle owns an object and destroys it
 * through Widget::DestroyInstance by default, or through a function pointer given as a template
 * argument. tezCreateInto fills a handle through a CreateInstance-style function.
 */
#include "dsp/tezFactory.h"
#include "dsp/CtezfCcf_If.h"
#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
int liveWidgets = 0;
int destroyCalls = 0;

struct Widget
{
    Widget() { ++liveWidgets; }
    ~Widget() { --liveWidgets; }

    // A fail request throws bad_alloc inside the factory, which tezCreateInto reports as
    // tezError::kMemError.
    static int CreateInstance(Widget*& out, bool fail)
    {
        return tezCreateInstance(out, kTezCreationCodes, [&] {
            if (fail)
                throw std::bad_alloc();
            return std::make_unique<Widget>();
        });
    }
    static void DestroyInstance(Widget*& widget)
    {
        // Counted so tests can confirm a handle destroys its object exactly once.
        ++destroyCalls;
        delete widget;
        widget = nullptr;
    }
};

int destroyWidget(Widget*& widget)
{
    // The second argument is what is returned for an already null pointer; a second destroy of the
    // same handle gives -1.
    return tezDestroyInstance(widget, -1);
}

// Reached through a variable, as the vector library's dispatched functions are.
int (*destroyThroughVariable)(Widget*&) = destroyWidget;

// bad_alloc maps to 11 and invalid_argument to 22. runtime_error and a thrown int both map to 33.
constexpr tezCreationCodes kDistinctCodes { 11, 22, 33 };

struct ResetCounters
{
    // Zeroes the shared counters at construction so that each test and each case starts from zero.
    ResetCounters() { liveWidgets = destroyCalls = 0; }
};

void* failingMalloc(int, tezAlloc::MemoryAlignment_t)
{
    return nullptr;
}
}

TEST(TezCreateInstance, EachKindOfFailureAnswersItsCodeAndLeavesTheHandleAsItWas)
{
    struct Case
    {
        std::string thrown;
        int expected;
    };
    const Case cases[] = { { "bad_alloc", 11 }, { "invalid_argument", 22 }, { "runtime_error", 33 }, { "int", 33 } };
    for (const Case& c : cases)
    {
        ResetCounters reset;
        Widget stale;
        // The handle points at a live object, so a failed creation must leave it unchanged.
        Widget* out = &stale;
        const int status = tezCreateInstance(out, kDistinctCodes, [&] {
            auto half = std::make_unique<Widget>();
            if (c.thrown == "bad_alloc")
                throw std::bad_alloc();
            if (c.thrown == "invalid_argument")
                throw std::invalid_argument("numTaps");
            if (c.thrown == "runtime_error")
                throw std::runtime_error("device");
            throw 7;
            // Never reached, but it makes the lambda's deduced return type a unique_ptr rather
            // than void.
            return half;
        });
        EXPECT_EQ(status, c.expected) << c.thrown;
        EXPECT_EQ(out, &stale) << c.thrown;
        // Only the stale one is left: the half-built object was freed.
        EXPECT_EQ(liveWidgets, 1) << c.thrown;
    }
}

TEST(TezCreateInstance, HandsOverTheFinishedObject)
{
    ResetCounters reset;
    Widget* out = nullptr;
    ASSERT_EQ(Widget::CreateInstance(out, false), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(liveWidgets, 1);
    EXPECT_EQ(destroyWidget(out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(liveWidgets, 0);
    EXPECT_EQ(destroyWidget(out), -1);
}

TEST(TezHandle, DestroysThroughTheDestroyFunctionOnce)
{
    ResetCounters reset;
    {
        // The empty handle destroys nothing, so destroyCalls counts only the filled one.
        tezHandle<Widget> empty;
        tezHandle<Widget> handle;
        ASSERT_EQ(tezCreateInto(handle, &Widget::CreateInstance, false), 0);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(liveWidgets, 1);
    }
    EXPECT_EQ(destroyCalls, 1);
    EXPECT_EQ(liveWidgets, 0);
}

TEST(TezHandle, CreateIntoReplacesTheOldObjectOrEmptiesTheHandle)
{
    ResetCounters reset;
    tezHandle<Widget> handle;
    ASSERT_EQ(tezCreateInto(handle, &Widget::CreateInstance, false), 0);
    // The failed creation still destroys the old object and leaves the handle empty.
    EXPECT_EQ(tezCreateInto(handle, &Widget::CreateInstance, true), tezError::kMemError);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(destroyCalls, 1);
    EXPECT_EQ(liveWidgets, 0);
}

TEST(TezHandle, DestroyFunctionHeldInAVariable)
{
    ResetCounters reset;
    {
        tezHandle<Widget, &destroyThroughVariable> handle(new Widget());
        EXPECT_EQ(liveWidgets, 1);
    }
    EXPECT_EQ(liveWidgets, 0);
}

TEST(TezCreateInstance, ComponentOutOfMemoryAnswersTheMemoryCode)
{
    struct DefaultAllocatorGuard
    {
        // Only the allocator is replaced in this test, so it is the only one reset.
        ~DefaultAllocatorGuard() { tezAllocatorIf::setCustomAllocator(nullptr); }
    } guard;
    tezAllocatorIf::setCustomAllocator(failingMalloc);
    CtezfCcf_If* ccf = nullptr;
    // With every allocation failing, component creation must answer the memory code and leave the
    // pointer null.
    EXPECT_EQ(tezfCcfCreateInstance(ccf, 64, 1), tezError::kMemError);
    EXPECT_EQ(ccf, nullptr);
}
