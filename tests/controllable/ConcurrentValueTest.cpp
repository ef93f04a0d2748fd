#include "controllable/api/ParameterType.h"
#include "controllable/handle/FloatParamDefHandle.h"
#include "controllable/lib/FloatShortcutValue.h"
#include "support/ControllableTestHelpers.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace tezControllableAPI;
using namespace tezControllableLib;
using ControllableTest::CountingListener;

namespace
{
constexpr int numWriters = 3;
constexpr int writesPerThread = 4000;

// Two numbers per writer whose upper and lower 32 bits both differ, so that a
// read stitched from two writes is none of them.
std::vector<double> numbersOf(int writer)
{
    return { 1.0 + writer, -1.0 / (3.0 + writer) };
}

// Long enough to live on the heap: a torn copy reads freed or mixed text.
std::vector<juce::String> textsOf(int writer)
{
    return { juce::String::repeatedString(juce::String::charToString((juce::juce_wchar)('a' + writer)), 200 + writer),
             juce::String::repeatedString(juce::String::charToString((juce::juce_wchar)('A' + writer)), 90 + writer) };
}

template <typename T>
bool contains(const std::vector<T>& values, const T& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Reads the changed value in the writer's thread, as a synchronous listener
// does, and remembers anything that is not one of the written values.
struct CheckingListener : ParameterChangeListener
{
    explicit CheckingListener(std::function<bool(ParameterValue&)> isWhole) : whole(std::move(isWhole)) {}

    void changeListenerCallback(Parameter::Ptr changed) override
    {
        ++count;
        if (! whole(*changed->getValue()))
            ++torn;
    }

    std::function<bool(ParameterValue&)> whole;
    std::atomic<int> count { 0 };
    std::atomic<int> torn { 0 };
};

struct ScopedTypeTimers
{
    ScopedTypeTimers() { ParameterType::initTimersForAllTypes(); }
    ~ScopedTypeTimers() { ParameterType::stopTimersForAllTypes(); }
};

// Several threads set a number (through the value and through a shortcut, as
// audio code does) and a text while others read them: every read is one of
// the written values, and every change reaches the message thread once.
TEST(ConcurrentValues, NumberAndTextStayWholeUnderWritersFromSeveralThreads)
{
    ScopedTypeTimers timers;
    tezControllableHandle::FloatParamDefHandle number(ParameterType::FLOAT->createParameter("gain"));
    ParameterDef::Ptr text = ParameterType::STRING->createParameter("name");

    std::vector<double> numbers { 0.0 };
    std::vector<juce::String> texts { juce::String() };
    for (int writer = 0; writer < numWriters; ++writer)
    {
        for (auto value : numbersOf(writer))
            numbers.push_back(value);
        for (const auto& value : textsOf(writer))
            texts.push_back(value);
    }

    CheckingListener numberChecker([&](ParameterValue& value) { return contains(numbers, value.getFloat()); });
    CheckingListener textChecker([&](ParameterValue& value) { return contains(texts, value.getString()); });
    CountingListener numberOnMessageThread, textOnMessageThread;
    number.getParameter()->addChangeListener(&numberChecker, true);
    number.getParameter()->addChangeListener(&numberOnMessageThread, false);
    text->addChangeListener(&textChecker, true);
    text->addChangeListener(&textOnMessageThread, false);

    FloatShortcutValue shortcut(number.getParameter()->getValue());
    ASSERT_TRUE(shortcut.isBound());

    std::atomic<bool> writing { true };
    std::atomic<int> tornReads { 0 };
    auto readBoth = [&] {
        if (! contains(numbers, number.getParameter()->getValue()->getFloat())
            || ! contains(numbers, number.rawValue->load()) || ! contains(numbers, shortcut.get()))
            ++tornReads;
        if (! contains(texts, text->getValue()->getString()))
            ++tornReads;
    };

    std::atomic<int> writersDone { 0 };
    std::vector<std::thread> threads;
    for (int writer = 0; writer < numWriters; ++writer)
        threads.emplace_back([&, writer] {
            const auto myNumbers = numbersOf(writer);
            const auto myTexts = textsOf(writer);
            for (int write = 0; write < writesPerThread; ++write)
            {
                const double value = myNumbers[(size_t) (write % 2)];
                if (writer == 0)
                    shortcut.set(value);
                else
                    number.getParameter()->getValue()->setFloat(value);
                text->getValue()->setString(myTexts[(size_t) (write % 2)]);
            }
            ++writersDone;
        });
    std::thread reader([&] {
        while (writing)
            readBoth();
    });

    // The message thread reads too, and takes queued changes out meanwhile.
    while (writersDone < numWriters)
    {
        readBoth();
        TestMessageLoop::pump(1);
    }
    for (auto& thread : threads)
        thread.join();
    writing = false;
    reader.join();
    readBoth();

    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(numberChecker.torn.load(), 0);
    EXPECT_EQ(textChecker.torn.load(), 0);
    EXPECT_FALSE(number.getParameter()->getValue()->isUndefined());
    EXPECT_GT(numberChecker.count.load(), 0);
    EXPECT_GT(textChecker.count.load(), 0);

    // Each change seen in a writer's thread is delivered once on the message
    // thread: the queue took pushes from all writers at once without losing any.
    EXPECT_TRUE(TestMessageLoop::pumpUntil(
        [&] {
            return numberOnMessageThread.count.load() >= numberChecker.count.load()
                   && textOnMessageThread.count.load() >= textChecker.count.load();
        },
        20000));
    TestMessageLoop::pump(60);
    EXPECT_EQ(numberOnMessageThread.count.load(), numberChecker.count.load());
    EXPECT_EQ(textOnMessageThread.count.load(), textChecker.count.load());

    number.getParameter()->removeChangeListener(&numberChecker, true);
    number.getParameter()->removeChangeListener(&numberOnMessageThread, false);
    text->removeChangeListener(&textChecker, true);
    text->removeChangeListener(&textOnMessageThread, false);
}
}
