/*
 * Tests for the delegation layer. It covers strategies that choose which target parameters a proxy
 * exposes and decorators that show another parameter's value under their own name. It also covers
 * multi-target and list forwarding, views that convert between types, shortcut values that write
 * straight to the stored number, and dynamic values whose number lives in a provider. Most tests
 * build targets, wrap them, and then check two things: reads and writes land on the target, and
 * change notifications reach the wrapper's listeners under the wrapper's name. Listeners added in
 * a test are removed before it ends.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/lib/DelegatingParameter.h"
#include "controllable/lib/DynamicDelegatingParameter.h"
#include "controllable/lib/DynamicIntParameterValue.h"
#include "controllable/lib/FloatShortcutValue.h"
#include "controllable/lib/ForwardToFirstStrategy.h"
#include "controllable/lib/ForwardingValueList.h"
#include "controllable/lib/IntShortcutValue.h"
#include "controllable/lib/LogarithmicValueModifier.h"
#include "controllable/lib/MultiTargetDelegatingParameter.h"
#include "controllable/lib/ParameterValueListImpl.h"
#include "controllable/lib/ZeroValueProvider.h"
#include "support/ControllableTestHelpers.h"

#include <gtest/gtest.h>

using namespace tezControllableAPI;
using namespace tezControllableLib;
using ControllableTest::CountingListener;
using ControllableTest::newParameter;

namespace
{
using BasicPtr = juce::ReferenceCountedObjectPtr<BasicControllable>;

// Builds a reference-counted controllable with one FLOAT parameter per given name, so two
// controllables can share a parameter name.
BasicPtr makeControllable(std::initializer_list<const char*> names)
{
    BasicPtr controllable(new BasicControllable());
    for (auto* name : names)
        controllable->addParameter(ParameterType::FLOAT->createParameter(name), false);
    return controllable;
}

TEST(ForwardToFirst, SharedNameIsServedByFirstTargetOnly)
{
    auto first = makeControllable({ "gain" });
    auto second = makeControllable({ "gain" });
    juce::ReferenceCountedArray<Controllable> targets;
    targets.add(first.get());
    targets.add(second.get());
    juce::ReferenceCountedArray<Parameter> forwarded;
    // Both targets expose "gain", yet the strategy yields a single forwarded parameter: a
    // DelegatingParameter bound to the first target's. A write of 0.25 therefore reaches first,
    // while second keeps its initial 0.0.
    ForwardingStrategy::Ptr strategy(new ForwardToFirstStrategy());
    strategy->getParametersToForward(targets, forwarded);
    ASSERT_EQ(forwarded.size(), 1);
    EXPECT_EQ(forwarded[0]->getName(), "gain");
    auto* decorator = dynamic_cast<DelegatingParameter*>(forwarded[0].get());
    ASSERT_NE(decorator, nullptr);
    EXPECT_EQ(decorator->getTarget(), first->getParameter("gain"));
    forwarded[0]->getValue()->setFloat(0.25);
    EXPECT_DOUBLE_EQ(first->getParameter("gain")->getValue()->getFloat(), 0.25);
    EXPECT_DOUBLE_EQ(second->getParameter("gain")->getValue()->getFloat(), 0.0);
}

TEST(DelegatingParameterTest, DelegatesValuesKeepsOwnNameAndFollowsTargetChanges)
{
    auto target = newParameter(ParameterType::FLOAT, "inner");
    target->setTransient(true);
    // The decorator hands out the target's own value object (the same pointer), its type and its
    // transient flag, but reports its own name.
    Parameter::Ptr decorator(new DelegatingParameter("outer", target.get()));
    EXPECT_EQ(decorator->getName(), "outer");
    EXPECT_EQ(decorator->getValue(), target->getValue());
    EXPECT_EQ(decorator->getType(), ParameterType::FLOAT);
    EXPECT_TRUE(decorator->isTransient());

    CountingListener listener;
    decorator->addChangeListener(&listener, true);
    // A change made on the target is announced once to the decorator's listeners, with the
    // decorator as the changed parameter, hence the name "outer".
    target->getValue()->setFloat(2.0);
    EXPECT_EQ(listener.count.load(), 1);
    EXPECT_EQ(listener.getNames()[0], "outer");
    decorator->removeChangeListener(&listener, true);

    // Releasing the decorator unregisters it from the target.
    decorator = nullptr;
    EXPECT_FALSE(target->hasChangeListeners());
}

TEST(DelegatingParameterTest, OwnChoicesWinOverTargetChoices)
{
    auto target = newParameter(ParameterType::INT, "inner");
    target->getChoices()->addInt(1);
    juce::ReferenceCountedObjectPtr<DelegatingParameter> decorator(new DelegatingParameter("outer", target.get()));
    // Until it has choices of its own, the decorator returns the target's choice list; after
    // setChoices, its own list takes precedence.
    EXPECT_EQ(decorator->getChoices(), target->getChoices());
    ParameterValueList::Ptr own(new ParameterValueListImpl(decorator.get(), CHOICES));
    decorator->setChoices(own.get());
    EXPECT_EQ(decorator->getChoices(), own.get());
}

TEST(MultiTargetDelegatingParameterTest, SettingLeavesAllTargetsAtTheValue)
{
    juce::ReferenceCountedArray<Parameter> targets;
    for (auto name : { "a", "b", "c" })
        targets.add(ParameterType::INT->createParameter(name));
    // Writing through the multi-target parameter returns 0 and leaves every target at 3; on
    // failure the loop prints the failing target's name.
    Parameter::Ptr multi(new MultiTargetDelegatingParameter("all", targets));
    EXPECT_EQ(multi->getValue()->setInt(3), 0);
    for (auto* target : targets)
        EXPECT_EQ(target->getValue()->getInt(), 3) << target->getName();
}

TEST(ForwardingValueListTest, ReadsThroughAndRefusesEdits)
{
    auto target = newParameter(ParameterType::MULTI_INT, "values");
    target->getValueList()->addInt(4);
    target->getValueList()->addInt(5);
    auto owner = newParameter(ParameterType::MULTI_INT, "view");
    // The list reads through to the target's value list (size 2, item 1 is 5), but every edit is
    // refused. setValue at any index, addInt and removeValue return -1, addValue gives nullptr,
    // and removeAllValues leaves both target entries in place.
    ParameterValueList::Ptr list(new ForwardingValueList(owner.get(), VALUE_LIST, target->getValueList()));
    EXPECT_EQ(list->getSize(), 2);
    EXPECT_EQ(list->getValue(1)->getInt(), 5);
    EXPECT_EQ(list->setValue(-1, owner->getValue()), -1);
    EXPECT_EQ(list->setValue(0, owner->getValue()), -1);
    EXPECT_EQ(list->addInt(1), -1);
    EXPECT_EQ(list->removeValue(0), -1);
    EXPECT_EQ(list->addValue(), nullptr);
    list->removeAllValues();
    EXPECT_EQ(target->getValueList()->getSize(), 2);
}

TEST(ParameterView, FloatViewOfIntReadsAndWritesThroughWithConversion)
{
    auto count = newParameter(ParameterType::INT, "count");
    count->getMinValue()->setInt(0);
    count->getMaxValue()->setInt(10);
    // A FLOAT view over an INT parameter converts both ways and takes its range from the target,
    // so the max of 10 reads back as 10.0.
    Parameter::Ptr view(count->createView("countAsFloat", ParameterType::FLOAT));
    EXPECT_EQ(view->getType(), ParameterType::FLOAT);
    EXPECT_DOUBLE_EQ(view->getMaxValue()->getFloat(), 10.0);

    // 3.5 lies halfway between 3 and 4, so the even neighbour 4 is stored and the view reads 4.0
    // back.
    EXPECT_EQ(view->getValue()->setFloat(3.5), 0);
    EXPECT_EQ(count->getValue()->getInt(), 4) << "the int rounds half to even";
    EXPECT_DOUBLE_EQ(view->getValue()->getFloat(), 4.0);
    // 99.0 is above the target's max of 10, so the stored int is clamped to 10.
    view->getValue()->setFloat(99.0);
    EXPECT_EQ(count->getValue()->getInt(), 10) << "the view's range is the target's";

    CountingListener listener;
    view->addChangeListener(&listener, true);
    count->getValue()->setInt(2);
    EXPECT_GE(listener.count.load(), 1) << "target changes reach the view's listeners";
    EXPECT_DOUBLE_EQ(view->getValue()->getFloat(), 2.0);
    view->removeChangeListener(&listener, true);
}

TEST(ParameterView, UndefinedTargetReadsAsUndefinedWithoutEndlessNotifications)
{
    auto target = newParameter(ParameterType::FLOAT, "t");
    Parameter::Ptr view(target->createView("v", nullptr));
    // The listener reads the view's minimum from inside its own callback. If that read fired
    // another notification the calls would recurse, so it stops reading at 100 and the test
    // expects fewer calls than that.
    struct ReadingListener : ParameterChangeListener
    {
        void changeListenerCallback(Parameter::Ptr changed) override
        {
            if (++calls < 100)
                changed->getMinValue()->getFloat();
        }
        int calls = 0;
    } listener;
    view->addChangeListener(&listener, true);
    // The target's minimum was never set, so the view's minimum reads as undefined.
    EXPECT_TRUE(view->getMinValue()->isUndefined());
    view->getMinValue()->getFloat();
    EXPECT_LT(listener.calls, 100);
    view->removeChangeListener(&listener, true);
}

TEST(ShortcutValue, ReachesFinalValueThroughViewsAndBypassesClamping)
{
    auto gain = newParameter(ParameterType::FLOAT, "gain");
    gain->getMaxValue()->setFloat(1.0);
    Parameter::Ptr view(gain->createView("gainView", nullptr));
    Parameter::Ptr viewOfView(view->createView("gainViewView", nullptr));

    // The shortcut is built from the outermost view's value and resolves through both views to
    // gain, the parameter that holds the number.
    FloatShortcutValue shortcut(viewOfView->getValue());
    ASSERT_TRUE(shortcut.isBound());
    EXPECT_EQ(shortcut.getFinalParameter(), gain.get());

    CountingListener listener;
    gain->addChangeListener(&listener, true);
    // Writing 0.5 stores it and notifies gain's listeners once; an equal write notifies no one,
    // and 3.0 is stored above gain's max of 1.0 unchanged.
    shortcut.set(0.5);
    EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 0.5);
    EXPECT_DOUBLE_EQ(shortcut.get(), 0.5);
    EXPECT_EQ(listener.count.load(), 1);
    shortcut.set(0.5);
    EXPECT_EQ(listener.count.load(), 1) << "an equal number informs nobody";
    shortcut.set(3.0);
    EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 3.0) << "a shortcut does not clamp";
    gain->removeChangeListener(&listener, true);
}

TEST(ShortcutValue, AppliesRecordedModifiers)
{
    auto gain = newParameter(ParameterType::FLOAT, "gain");
    // The shortcut applies the parameter's modifier in both directions: writing -20.0 stores a raw
    // value of 0.1, and reading maps 0.1 back to about -20.0.
    gain->setModifier(new LogarithmicValueModifier(10.0, 20.0, 1.0));
    FloatShortcutValue shortcut(gain->getValue());
    shortcut.set(-20.0);
    EXPECT_NEAR(dynamic_cast<FloatParameterValue*>(gain->getValue())->getRawValue(), 0.1, 1e-6);
    EXPECT_NEAR(shortcut.get(), -20.0, 1e-4);
}

TEST(ShortcutValue, ChoiceIndexFollowsShortcutWrites)
{
    auto mode = newParameter(ParameterType::INT, "mode");
    for (int choice : { 1, 2, 4 })
        mode->getChoices()->addInt(choice);
    IntShortcutValue shortcut(mode->getValue());
    // The choices 1, 2 and 4 sit at positions 0, 1 and 2, so writing 4 through the shortcut must
    // move the choice index to 2.
    shortcut.set(4);
    EXPECT_EQ(mode->getValue()->getChoiceIndex(), 2);
}

TEST(DynamicValue, NumberLivesInProviderAndUndefinedWithoutIt)
{
    // A provider that keeps the int in its own field, starting at 7; both calls return 0 for
    // success.
    struct Stored : DynamicValueProvider<int>
    {
        int getValue(const ParameterValue*, int* out) override
        {
            *out = number;
            return 0;
        }
        int setValue(const ParameterValue*, int value) override
        {
            number = value;
            return 0;
        }
        int number = 7;
    } provider;
    auto owner = newParameter(ParameterType::INT, "dynamic");
    ParameterValue::Ptr dynamicValue(new DynamicIntParameterValue(owner.get(), &provider, false));
    EXPECT_EQ(dynamicValue->getInt(), 7);
    // The string "12" is parsed and handed to the provider, which then holds 12.
    EXPECT_EQ(dynamicValue->setString("12"), 0);
    EXPECT_EQ(provider.number, 12);

    // With ZeroValueProvider the value reads 0 and a write returns 1, meaning refused; with no
    // provider at all the value is undefined.
    ParameterValue::Ptr zero(new DynamicIntParameterValue(owner.get(), new ZeroValueProvider(), true));
    EXPECT_EQ(zero->getInt(), 0);
    EXPECT_EQ(zero->setInt(5), 1);
    ParameterValue::Ptr none(new DynamicIntParameterValue(owner.get(), nullptr, false));
    EXPECT_TRUE(none->isUndefined());

    IntShortcutValue shortcut(dynamicValue.get());
    EXPECT_FALSE(shortcut.isBound()) << "a dynamic value has no stored number to point at";
}

TEST(DynamicDelegatingParameterTest, FollowsTheControllableTheProviderAnswers)
{
    auto first = makeControllable({ "gain" });
    auto second = makeControllable({ "gain" });
    // A provider that answers with whichever controllable is in current, initially none.
    struct Selected : DynamicValueProvider<Controllable*>
    {
        int getValue(const ParameterValue*, Controllable** out) override
        {
            *out = current;
            return 0;
        }
        int setValue(const ParameterValue*, Controllable* value) override
        {
            current = value;
            return 0;
        }
        Controllable* current = nullptr;
    } provider;
    auto selector = newParameter(ParameterType::INT, "selected");

    // The parameter looks up "gain" in the controllable the provider names and also listens to the
    // selector parameter.
    juce::ReferenceCountedObjectPtr<DynamicDelegatingParameter> dynamic(
        new DynamicDelegatingParameter("gain", "gain", &provider, selector.get()));
    // With no controllable selected, both target and value are null, and the parameter reports
    // itself transient.
    EXPECT_EQ(dynamic->getTarget(), nullptr);
    EXPECT_EQ(dynamic->getValue(), nullptr);
    EXPECT_TRUE(dynamic->isTransient());

    // The target is resolved each time it is asked for, so assigning current is enough to
    // retarget, with no notification involved.
    provider.current = first.get();
    ASSERT_EQ(dynamic->getTarget(), first->getParameter("gain"));
    dynamic->getValue()->setFloat(0.5);
    EXPECT_DOUBLE_EQ(first->getParameter("gain")->getValue()->getFloat(), 0.5);

    CountingListener listener;
    dynamic->addChangeListener(&listener, true);
    // After the switch to second, only changes on second's gain reach the listener. A change of
    // the selector's value also notifies, bringing the count to 2.
    provider.current = second.get();
    EXPECT_EQ(dynamic->getTarget(), second->getParameter("gain"));
    first->getParameter("gain")->getValue()->setFloat(0.7);
    EXPECT_EQ(listener.count.load(), 0) << "the previous target is no longer followed";
    second->getParameter("gain")->getValue()->setFloat(0.2);
    EXPECT_EQ(listener.count.load(), 1);
    selector->getValue()->setInt(1);
    EXPECT_EQ(listener.count.load(), 2) << "a selector change re-announces";
    dynamic->removeChangeListener(&listener, true);

    // Releasing the parameter must unregister it from the current target and from the selector.
    dynamic = nullptr;
    EXPECT_FALSE(second->getParameter("gain")->hasChangeListeners());
    EXPECT_FALSE(selector->hasChangeListeners());
}
}
