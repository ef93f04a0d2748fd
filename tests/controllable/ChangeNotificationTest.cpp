/*
 * Tests how parameter changes reach listeners. A listener added as synchronous runs in the thread
 * that changed the value. Other listeners run on the message thread: at once when the change
 * happens there, otherwise through a per-type queue that per-type timers drain. So these tests
 * start the timers with ScopedTypeTimers and pump the message loop with TestMessageLoop. Further
 * tests cover queue overflow, parameters deleted while queued, self-removing listeners,
 * ParameterSuspender, TimerUpdateStrategy, posted list messages and AsyncInformThread's pending
 * flag.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/lib/AbstractParameter.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/ParameterSuspender.h"
#include "controllable/lib/ParameterTypeImpl.h"
#include "controllable/lib/TimerUpdateStrategy.h"
#include "support/ControllableTestHelpers.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tezControllableAPI;
using namespace tezControllableLib;
using ControllableTest::CountingListener;
using ControllableTest::newParameter;

namespace
{
// Downcasts a shared type to reach its queue length and timer state; dynamic_cast gives null for
// any other implementation.
ParameterTypeImpl* implOf(ParameterType* type)
{
    return dynamic_cast<ParameterTypeImpl*>(type);
}

// Starts the shared timers for one test and stops them again.
struct ScopedTypeTimers
{
    // Start and stop calls are counted, as NestedInitAndStopAreCounted shows, so this pair leaves
    // the timers as it found them.
    ScopedTypeTimers() { ParameterType::initTimersForAllTypes(); }
    ~ScopedTypeTimers() { ParameterType::stopTimersForAllTypes(); }
};

bool waitForEmptyQueue(ParameterType* type)
{
    // Pumps until the type's queue is empty and returns false if the time limit passes first.
    return TestMessageLoop::pumpUntil([type] { return implOf(type)->getNumQueued() == 0; }, 10000);
}

TEST(ChangeDelivery, OnMessageThreadBothListsAreCalledAtOnce)
{
    auto parameter = newParameter(ParameterType::FLOAT, "gain");
    CountingListener synchronous, messageThread;
    parameter->addChangeListener(&synchronous, true);
    parameter->addChangeListener(&messageThread, false);
    parameter->getValue()->setFloat(0.5);
    // Both listeners run inside setFloat on the message thread, so nothing is queued.
    EXPECT_EQ(synchronous.count.load(), 1);
    EXPECT_EQ(messageThread.count.load(), 1);
    EXPECT_EQ(implOf(ParameterType::FLOAT)->getNumQueued(), 0);
    parameter->removeChangeListener(&synchronous, true);
    parameter->removeChangeListener(&messageThread, false);
    EXPECT_FALSE(parameter->hasChangeListeners());
}

TEST(ChangeDelivery, WorkerChangesReachSynchronousListenersInWorkerAndOthersOnMessageThreadOnceInOrder)
{
    ScopedTypeTimers timers;
    juce::ReferenceCountedArray<ParameterDef> parameters;
    CountingListener synchronous, messageThread;
    for (auto name : { "a", "b", "c" })
    {
        // Both listeners are shared by the three parameters, so their counts and records cover all
        // of them together.
        auto* parameter = parameters.add(ParameterType::INT->createParameter(name));
        parameter->addChangeListener(&synchronous, true);
        parameter->addChangeListener(&messageThread, false);
    }

    constexpr int numChanges = 1000;
    // Written by the worker and read only after join, which orders the write before the read.
    std::thread::id workerId;
    // Change k goes to parameter k % 3, round-robin over a, b and c.
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        for (int change = 0; change < numChanges; ++change)
            parameters[change % 3]->getValue()->setInt(change + 1);
    });
    // The message loop keeps running while the worker changes values.
    const bool allDelivered =
        TestMessageLoop::pumpUntil([&] { return messageThread.count.load() >= numChanges; }, 20000);
    worker.join();
    // Extra pumping after join lets any surplus delivery arrive, so the exact counts below catch
    // duplicates as well as losses.
    TestMessageLoop::pump(60);

    EXPECT_TRUE(allDelivered);
    EXPECT_EQ(synchronous.count.load(), numChanges);
    EXPECT_EQ(messageThread.count.load(), numChanges) << "changes are not collapsed";
    const auto names = messageThread.getNames();
    const auto messageThreads = messageThread.getThreads();
    // Message-thread deliveries must name a, b, c in turn and must all run on this test's thread.
    for (int change = 0; change < juce::jmin(numChanges, names.size()); ++change)
    {
        ASSERT_EQ(names[change], juce::String::charToString((juce::juce_wchar)('a' + change % 3))) << change;
        ASSERT_EQ(messageThreads[(size_t) change], std::this_thread::get_id());
    }
    // Synchronous listeners ran inside setInt on the worker.
    for (auto id : synchronous.getThreads())
        ASSERT_EQ(id, workerId);

    for (auto* parameter : parameters)
    {
        parameter->removeChangeListener(&synchronous, true);
        parameter->removeChangeListener(&messageThread, false);
    }
}

TEST(ChangeDelivery, OffThreadChangeWithoutListenersQueuesNothing)
{
    auto parameter = newParameter(ParameterType::STRING, "name");
    const int queuedBefore = implOf(ParameterType::STRING)->getNumQueued();
    std::thread worker([&] {
        parameter->getValue()->setString("x");
        // With no listeners, neither the change nor an explicit inform from a worker adds a queue
        // entry.
        parameter->informChangeListeners(false, false);
    });
    worker.join();
    EXPECT_EQ(implOf(ParameterType::STRING)->getNumQueued(), queuedBefore);
}

TEST(ChangeDelivery, ChangesBeforeTimersStartAreDeliveredOnceTheyRun)
{
    auto parameter = newParameter(ParameterType::MULTI_FLOAT, "early");
    CountingListener listener;
    // There is only a message-thread listener, so each worker change has to go through the queue.
    parameter->addChangeListener(&listener, false);
    std::thread worker([&] {
        for (int change = 1; change <= 5; ++change)
            parameter->getValue()->setFloat(change);
    });
    worker.join();
    TestMessageLoop::pump(60);
    EXPECT_EQ(listener.count.load(), 0) << "no timer, no delivery";
    {
        // Before any timer runs, the five changes stay queued; starting the timers delivers all
        // five, one callback per change.
        ScopedTypeTimers timers;
        EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return listener.count.load() == 5; }, 5000));
    }
    parameter->removeChangeListener(&listener, false);
}

TEST(ChangeDelivery, FullFifoDropsTheChangeAndTheMessageThreadReportsIt)
{
    auto parameter = newParameter(ParameterType::MULTI_INT, "flood");
    CountingListener listener;
    parameter->addChangeListener(&listener, false);
    ASSERT_EQ(implOf(ParameterType::MULTI_INT)->getNumQueued(), 0);

    // Stderr is captured during the flood to show the worker prints nothing when the queue is
    // full; the overrun is reported later, from the message thread.
    testing::internal::CaptureStderr();
    std::thread worker([&] {
        // 65537 changes into a queue that holds 65535 leave 2 dropped, which are the numbers the
        // report must state.
        for (int change = 1; change <= 65537; ++change)
            parameter->getValue()->setInt(change);
    });
    worker.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the changing thread may be the audio thread";
    EXPECT_EQ(implOf(ParameterType::MULTI_INT)->getNumQueued(), 65535);

    testing::internal::CaptureStderr();
    {
        ScopedTypeTimers timers;
        EXPECT_TRUE(waitForEmptyQueue(ParameterType::MULTI_INT));
        TestMessageLoop::pump(60);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "overrun in LockFreeParameterFifo, 2 changes dropped, the queue holds 65535\n");
    // Only the queued changes reach the listener; the dropped ones are lost.
    EXPECT_EQ(listener.count.load(), 65535);
    parameter->removeChangeListener(&listener, false);
}

TEST(ChangeDelivery, ParameterDeletedWhileQueuedIsSkipped)
{
    CountingListener listener;
    {
        // This Ptr is the test's only reference, so leaving the block destroys the parameter while
        // its change is still queued.
        auto parameter = newParameter(ParameterType::MULTI_STRING, "gone");
        parameter->addChangeListener(&listener, false);
        std::thread worker([&] { parameter->getValue()->setString("queued"); });
        worker.join();
        EXPECT_EQ(implOf(ParameterType::MULTI_STRING)->getNumQueued(), 1);
    }
    ScopedTypeTimers timers;
    // Draining must skip the stale entry, so the listener is never called.
    EXPECT_TRUE(waitForEmptyQueue(ParameterType::MULTI_STRING));
    TestMessageLoop::pump(50);
    EXPECT_EQ(listener.count.load(), 0);
}

// Removes itself from the list during its callback.
struct SelfRemovingListener : tezControllableAPI::ParameterChangeListener
{
    // Removes itself while the list is being walked, which the list has to tolerate.
    void changeListenerCallback(Parameter::Ptr changed) override
    {
        ++count;
        changed->removeChangeListener(this, true);
    }
    int count = 0;
};

TEST(ChangeDelivery, ListenerRemovingItselfIsNotCalledAgainAndOthersStillAre)
{
    auto parameter = newParameter(ParameterType::INT, "n");
    CountingListener first, last;
    SelfRemovingListener middle;
    parameter->addChangeListener(&first, true);
    parameter->addChangeListener(&middle, true);
    parameter->addChangeListener(&last, true);
    // The duplicate add makes no second entry, so after self-removal middle gets no further calls.
    parameter->addChangeListener(&middle, true); // a second add keeps one entry

    parameter->getValue()->setInt(1);
    EXPECT_EQ(middle.count, 1);
    EXPECT_EQ(first.count.load(), 1);
    EXPECT_EQ(last.count.load(), 1);
    // The second change reaches first and last but not middle.
    parameter->getValue()->setInt(2);
    EXPECT_EQ(middle.count, 1);
    EXPECT_EQ(first.count.load(), 2);
    EXPECT_EQ(last.count.load(), 2);
    parameter->removeChangeListener(&first, true);
    parameter->removeChangeListener(&last, true);
}

TEST(ParameterSuspenderTest, ThreeChangesGiveOneCallbackOnResume)
{
    // gain is changed while suspended, and pan is not.
    juce::ReferenceCountedObjectPtr<BasicControllable> controllable(new BasicControllable());
    auto* gain = controllable->addParameter(ParameterType::FLOAT->createParameter("gain"), false);
    auto* untouched = controllable->addParameter(ParameterType::FLOAT->createParameter("pan"), false);
    CountingListener gainListener, untouchedListener;
    gain->addChangeListener(&gainListener, true);
    untouched->addChangeListener(&untouchedListener, true);
    auto* strategyBefore = gain->getUpdateStrategy();

    ParameterSuspender suspender;
    suspender.suspendAll(controllable.get());
    // A second suspend of an already suspended parameter must still restore the original strategy
    // on resume, which is checked below.
    suspender.suspend(gain); // suspending twice must not lose the strategy
    for (double x : { 0.1, 0.2, 0.3 })
        gain->getValue()->setFloat(x);
    EXPECT_EQ(gainListener.count.load(), 0);
    // Three suspended changes collapse into one callback on resume; pan had no change and gets
    // none. Later changes inform at once again.
    suspender.resumeAll();
    EXPECT_EQ(gainListener.count.load(), 1);
    EXPECT_EQ(untouchedListener.count.load(), 0);
    EXPECT_EQ(gain->getUpdateStrategy(), strategyBefore);
    gain->getValue()->setFloat(0.4);
    EXPECT_EQ(gainListener.count.load(), 2);
    gain->removeChangeListener(&gainListener, true);
    untouched->removeChangeListener(&untouchedListener, true);
}

TEST(TypeTimers, NestedInitAndStopAreCounted)
{
    // Starting twice and stopping once leaves the timer running; only the matching second stop
    // halts it.
    auto* type = implOf(ParameterType::BOOL);
    ASSERT_FALSE(type->isTimerRunning());
    ParameterType::initTimersForAllTypes();
    ParameterType::initTimersForAllTypes();
    ParameterType::stopTimersForAllTypes();
    EXPECT_TRUE(type->isTimerRunning());
    ParameterType::stopTimersForAllTypes();
    EXPECT_FALSE(type->isTimerRunning());
}

TEST(TimerUpdateStrategyTest, InformsOnEveryTickButNotOnChange)
{
    auto parameter = newParameter(ParameterType::FLOAT, "meter");
    CountingListener listener;
    parameter->addChangeListener(&listener, true);
    // Under this strategy a change does not inform by itself; timer ticks call the listener, so at
    // least three calls arrive while the loop is pumped.
    parameter->setUpdateStrategy(new TimerUpdateStrategy(parameter.get(), 10));
    parameter->getValue()->setFloat(1.0);
    EXPECT_EQ(listener.count.load(), 0);
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return listener.count.load() >= 3; }, 5000));
    // The strategy is removed before the listener, so the ticks stop first.
    parameter->setUpdateStrategy(nullptr);
    parameter->removeChangeListener(&listener, true);
}

TEST(ChangeListenerListTest, PostedMessagesCollapseWhilePendingAndArriveOnMessageThread)
{
    auto parameter = newParameter(ParameterType::FLOAT, "posted");
    // A listener list used on its own, apart from the parameter's lists.
    ParameterChangeListenerList list(parameter.get());
    CountingListener listener;
    list.addChangeListener(&listener);
    std::thread worker([&] {
        // Two sends from a worker, the second while the first is still pending, collapse into one
        // message delivered on the message thread.
        list.sendAsynchronousChangeMessage();
        list.sendAsynchronousChangeMessage();
    });
    worker.join();
    EXPECT_EQ(listener.count.load(), 0);
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return listener.count.load() == 1; }, 5000));
    TestMessageLoop::pump(30);
    EXPECT_EQ(listener.count.load(), 1);
    EXPECT_EQ(listener.getThreads()[0], std::this_thread::get_id());
    list.sendAsynchronousChangeMessage();
    EXPECT_EQ(listener.count.load(), 2) << "on the message thread the send is immediate";
    list.removeChangeListener(&listener);
}

TEST(AsyncInformThreadTest, PendingFlagInformsOncePerPass)
{
    auto parameter = newParameter(ParameterType::FLOAT, "polled");
    auto* polled = dynamic_cast<AbstractParameter*>(parameter.get());
    CountingListener listener;
    parameter->addChangeListener(&listener, true);
    // Registers with the shared AsyncInformThread; checkForPendingUpdates is called directly here
    // to run one pass.
    auto* thread = AbstractParameter::AsyncInformThread::getInstance();
    thread->addParameter(polled);
    EXPECT_FALSE(thread->checkForPendingUpdates());
    // A set flag gives one inform on the next pass and is then cleared, so the following pass
    // finds nothing.
    polled->setAsyncInformPending();
    EXPECT_TRUE(thread->checkForPendingUpdates());
    EXPECT_FALSE(thread->checkForPendingUpdates());
    EXPECT_EQ(listener.count.load(), 1);
    // Unregistered before the parameter goes away at the end of the test.
    thread->removeParameter(polled);
    parameter->removeChangeListener(&listener, true);
}
}
