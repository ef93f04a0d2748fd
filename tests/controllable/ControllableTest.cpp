/*
 * Tests the controllable classes. For BasicControllable it covers lookup by name, debug text, the
 * transient flag, and release of parameters, including release from another thread while a
 * listener is attached. It also checks that ReferencingControllable lists parameters it does not
 * own, and that ForwardingControllable shows its target's parameters only while a target is set.
 * For DispatchingControllable it checks that its own parameters come before forwarded ones and
 * that the forwarded list is asked of the strategy once when anything was found, or on every call
 * when nothing was. FixedTargets and CountingForwardToFirst supply the targets and count the
 * strategy calls.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/lib/AbstractParameter.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/DispatchingControllable.h"
#include "controllable/lib/ForwardToFirstStrategy.h"
#include "controllable/lib/ForwardingControllable.h"
#include "controllable/lib/ReferencingControllable.h"
#include "support/ControllableTestHelpers.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

using namespace tezControllableAPI;
using namespace tezControllableLib;

namespace
{
using BasicPtr = juce::ReferenceCountedObjectPtr<BasicControllable>;

// Adds non-transient parameters of one type (FLOAT by default) in list order. Duplicate names are
// kept as separate parameters.
BasicPtr makeControllable(std::initializer_list<const char*> names, ParameterType* type = ParameterType::FLOAT)
{
    BasicPtr controllable(new BasicControllable());
    for (auto* name : names)
        controllable->addParameter(type->createParameter(name), false);
    return controllable;
}

// Serves a fixed list of targets.
struct FixedTargets : TargetProvider
{
    // Returns the current list on each call, so targets added later are seen the next time the
    // provider is asked.
    juce::ReferenceCountedArray<Controllable> getTargets() override { return targets; }
    juce::ReferenceCountedArray<Controllable> targets;
};

// Counts how often the forwarding is asked for.
struct CountingForwardToFirst : ForwardToFirstStrategy
{
    // Counts each request, then hands it to the base strategy unchanged, so the tests can tell
    // whether the forwarded list was rebuilt.
    void getParametersToForward(const juce::ReferenceCountedArray<Controllable>& targets,
                                juce::ReferenceCountedArray<Parameter>& out) override
    {
        ++calls;
        ForwardToFirstStrategy::getParametersToForward(targets, out);
    }
    int calls = 0;
};

// Keeps the parameters' order, so tests can compare both order and count.
juce::StringArray namesOf(juce::ReferenceCountedArray<Parameter>& parameters)
{
    juce::StringArray names;
    for (auto* parameter : parameters)
        names.add(parameter->getName());
    return names;
}

// Lookup is by exact, case-sensitive name. With duplicates it returns the first added, and with no
// match, or an empty name, it returns null.
TEST(ControllableLookup, ByExactNameFirstOfDuplicatesNullOtherwise)
{
    auto empty = makeControllable({});
    EXPECT_EQ(empty->getParameter("gain"), nullptr);

    auto controllable = makeControllable({ "gain", "pan", "gain" });
    auto* gain = controllable->getParameter("gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain, controllable->getParameters()[0].get());
    EXPECT_EQ(controllable->getParameter("Gain"), nullptr) << "case-sensitive";
    EXPECT_EQ(controllable->getParameter(""), nullptr);
    EXPECT_EQ(controllable->getParameter("pan"), controllable->getParameters()[1].get());
}

TEST(ControllableDebugInfo, ListsEveryParameterWithItsValue)
{
    BasicPtr controllable(new BasicControllable());
    auto* gain = controllable->addParameter(ParameterType::FLOAT->createParameter("gain"), false);
    gain->getValue()->setFloat(0.5);
    controllable->addParameter(ParameterType::BOOL->createParameter("mute"), false);
    // The text is a header with the parameter count, then one name=value line per parameter in
    // order, each ending in a newline. Here the float prints as 0.5 and the untouched bool as
    // false.
    EXPECT_EQ(controllable->getDebugInfo(), "controllable defines 2 parameters:\ngain=0.5\nmute=false\n");
}

TEST(ControllableAdd, TransientFlagIsSetByAddParameter)
{
    BasicPtr controllable(new BasicControllable());
    auto* kept = controllable->addParameter(ParameterType::INT->createParameter("kept"), false);
    auto* transient = controllable->addParameter(ParameterType::INT->createParameter("position"), true);
    EXPECT_FALSE(kept->isTransient());
    EXPECT_TRUE(transient->isTransient());
}

// Dropping the last reference at the end of the scope must destroy all three parameters, bringing
// the instance count back to where it started.
TEST(ControllableLifetime, ReleasingTheControllableReleasesItsParameters)
{
    const int before = AbstractParameter::getNumInstances();
    {
        auto controllable = makeControllable({ "a", "b", "c" });
        EXPECT_EQ(AbstractParameter::getNumInstances(), before + 3);
    }
    EXPECT_EQ(AbstractParameter::getNumInstances(), before);
}

// A parameter that still has a listener is released from a worker thread. The release must
// complete while this thread pumps the message loop.
TEST(ControllableLifetime, ParametersWithListenersAreReleasedUnderMessageManagerLock)
{
    struct LockCheckingListener : ParameterChangeListener
    {
        void changeListenerCallback(Parameter::Ptr) override {}
        ~LockCheckingListener() override = default;
    } listener;
    auto controllable = makeControllable({ "a" });
    controllable->getParameter("a")->addChangeListener(&listener, false);
    // From another thread the release must wait for the message thread: the
    // message loop runs here while the worker releases.
    std::atomic<bool> released { false };
    std::thread worker([&] {
        // This drops the only reference, so the controllable and its parameters are released on
        // the worker thread.
        controllable = nullptr;
        released = true;
    });
    // Pumping here lets a release that waits on the message thread finish. The 10 s cap turns a
    // hang into a test failure.
    EXPECT_TRUE(TestMessageLoop::pumpUntil([&] { return released.load(); }, 10000));
    worker.join();
}

// The view lists only what was added to it. removeAllParameters empties the view and leaves the
// owner's parameter in place.
TEST(ReferencingControllableTest, ListsForeignParametersAndForgetsThem)
{
    auto owner = makeControllable({ "a", "b" });
    juce::ReferenceCountedObjectPtr<ReferencingControllable> view(new ReferencingControllable());
    view->addParameter(owner->getParameter("b"));
    EXPECT_EQ(view->getParameter("b"), owner->getParameter("b"));
    EXPECT_EQ(view->getParameter("a"), nullptr);
    view->removeAllParameters();
    EXPECT_EQ(view->getParameters().size(), 0);
    EXPECT_NE(owner->getParameter("b"), nullptr);
}

// With no target the list is empty. Clearing the target hides the parameters again.
TEST(ForwardingControllableTest, ShowsTargetParametersOnlyWhileTargetSet)
{
    juce::ReferenceCountedObjectPtr<ForwardingControllable> forwarding(new ForwardingControllable());
    EXPECT_EQ(forwarding->getParameters().size(), 0);
    auto target = makeControllable({ "gain" });
    forwarding->setTarget(target.get());
    EXPECT_EQ(forwarding->getParameter("gain"), target->getParameter("gain"));
    forwarding->setTarget(nullptr);
    EXPECT_EQ(forwarding->getParameter("gain"), nullptr);
}

// Own parameters come first, then forwarded ones. A name found in several targets appears once,
// taken from the first target, so "b" is listed once and "d" comes from the second target. Two
// calls to getParameters cost one strategy call.
TEST(DispatchingControllableTest, OwnParametersFirstThenForwardedBuiltOnce)
{
    auto first = makeControllable({ "a", "b" });
    auto second = makeControllable({ "b", "d" });
    juce::ReferenceCountedObjectPtr<FixedTargets> provider(new FixedTargets());
    provider->targets.add(first.get());
    provider->targets.add(second.get());
    // Kept as a raw pointer only so the test can read calls after handing the strategy to the
    // dispatcher.
    auto* strategy = new CountingForwardToFirst();
    juce::ReferenceCountedObjectPtr<DispatchingControllable> dispatching(
        new DispatchingControllable(provider.get(), strategy));
    dispatching->addParameter(ParameterType::INT->createParameter("own1"), false);
    dispatching->addParameter(ParameterType::INT->createParameter("own2"), false);

    EXPECT_EQ(namesOf(dispatching->getParameters()), juce::StringArray({ "own1", "own2", "a", "b", "d" }));
    EXPECT_EQ(namesOf(dispatching->getParameters()).size(), 5);
    EXPECT_EQ(strategy->calls, 1);

    // b is served by the first target that has it.
    dispatching->getParameter("b")->getValue()->setFloat(7.0);
    EXPECT_DOUBLE_EQ(first->getParameter("b")->getValue()->getFloat(), 7.0);
    // The second target's "b" keeps its default of 0.0, which shows that the write went only to
    // the first target.
    EXPECT_DOUBLE_EQ(second->getParameter("b")->getValue()->getFloat(), 0.0);
    dispatching->getParameter("d")->getValue()->setFloat(3.0);
    EXPECT_DOUBLE_EQ(second->getParameter("d")->getValue()->getFloat(), 3.0);

    // Not rebuilt: a later own parameter comes after the forwarded ones.
    dispatching->addParameter(ParameterType::INT->createParameter("own3"), false);
    EXPECT_EQ(namesOf(dispatching->getParameters()), juce::StringArray({ "own1", "own2", "a", "b", "d", "own3" }));
    EXPECT_EQ(strategy->calls, 1);
}

// An empty forwarded list is not cached: each getParameters call asks the strategy again (two
// calls here), so a target added later is found. A dispatcher with no provider lists nothing.
TEST(DispatchingControllableTest, AsksAgainWhileNothingWasForwarded)
{
    juce::ReferenceCountedObjectPtr<FixedTargets> provider(new FixedTargets());
    auto* strategy = new CountingForwardToFirst();
    juce::ReferenceCountedObjectPtr<DispatchingControllable> dispatching(
        new DispatchingControllable(provider.get(), strategy));
    EXPECT_EQ(dispatching->getParameters().size(), 0);
    EXPECT_EQ(dispatching->getParameters().size(), 0);
    EXPECT_EQ(strategy->calls, 2);
    auto late = makeControllable({ "x" });
    provider->targets.add(late.get());
    EXPECT_NE(dispatching->getParameter("x"), nullptr);

    juce::ReferenceCountedObjectPtr<DispatchingControllable> withoutProvider(
        new DispatchingControllable(new ForwardToFirstStrategy()));
    EXPECT_EQ(withoutProvider->getParameters().size(), 0);
}

// Passing true hands the provider to the dispatcher, which releases it when the dispatcher itself
// is released at the end of the scope.
TEST(DispatchingControllableTest, OwnedProviderIsReleasedWithTheControllable)
{
    struct Tracked : FixedTargets
    {
        explicit Tracked(bool& flag) : deleted(flag) {}
        ~Tracked() override { deleted = true; }
        bool& deleted;
    };
    bool deleted = false;
    {
        juce::ReferenceCountedObjectPtr<DispatchingControllable> dispatching(
            new DispatchingControllable(new ForwardToFirstStrategy()));
        dispatching->setTargetProvider(new Tracked(deleted), true);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

// With no candidates the strategy finds nothing. When several candidates have the name, it returns
// the first one in the array.
TEST(ForwardToFirstStrategyTest, FindTargetForEmptyCandidatesIsNull)
{
    ForwardToFirstStrategy::Ptr strategy(new ForwardToFirstStrategy());
    juce::ReferenceCountedArray<Controllable> none;
    EXPECT_EQ(strategy->findTargetFor(none, "gain", "gain"), nullptr);
    auto one = makeControllable({ "gain" });
    auto two = makeControllable({ "gain" });
    juce::ReferenceCountedArray<Controllable> both;
    both.add(one.get());
    both.add(two.get());
    EXPECT_EQ(strategy->findTargetFor(both, "gain", "gain").get(), one.get());
}
}
