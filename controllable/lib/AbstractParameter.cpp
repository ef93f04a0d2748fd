/*
 * Implements the shared parameter machinery. Listeners are kept in a synchronous group and a
 * message-thread group. Notification runs directly on the message thread and otherwise is queued
 * through the parameter's type. The file also covers automation handles and the creation of views
 * and copies through the type's factory. A shared AsyncInformThread checks its registered
 * parameters roughly every 5 ms and informs those with a pending update.
 */
#include "controllable/lib/AbstractParameter.h"
#include "controllable/api/ParameterType.h"
#include "controllable/lib/BasicAutomationHandle.h"
#include "controllable/lib/BoolParameterValue.h"
#include "controllable/lib/ForwardingBoolParameterValue.h"
#include "controllable/lib/ForwardingFloatParameterValue.h"
#include "controllable/lib/ForwardingIntParameterValue.h"
#include "controllable/lib/ForwardingStringParameterValue.h"
#include "controllable/lib/InformOnChangeStrategy.h"
#include "controllable/lib/ReferenceCounting.h"

namespace tezControllableLib
{
// Counts live parameters: the constructor increments it and the destructor decrements it.
std::atomic<int> AbstractParameter::m_iInstanceCounter { 0 };

// Each parameter starts with an InformOnChangeStrategy bound to itself, which setUpdateStrategy
// can later replace.
AbstractParameter::AbstractParameter(const juce::String& parameterName)
    : name(parameterName), updateStrategy(new InformOnChangeStrategy(this))
{
    ++m_iInstanceCounter;
}

AbstractParameter::~AbstractParameter()
{
    // A parameter tells the eight built-in types about its deletion only if informChangeListeners
    // once queued it with a type. A parameter that was never queued skips this loop.
    if (wasQueued.load())
        for (auto* type :
             { tezControllableAPI::ParameterType::FLOAT, tezControllableAPI::ParameterType::STRING,
               tezControllableAPI::ParameterType::INT, tezControllableAPI::ParameterType::BOOL,
               tezControllableAPI::ParameterType::MULTI_FLOAT, tezControllableAPI::ParameterType::MULTI_STRING,
               tezControllableAPI::ParameterType::MULTI_INT, tezControllableAPI::ParameterType::MULTI_BOOL })
            type->onParameterDeleted(this);
    --m_iInstanceCounter;
}

void AbstractParameter::addChangeListener(tezControllableAPI::ParameterChangeListener* listener, bool synchronous)
{
    if (listener != nullptr)
        (synchronous ? synchronousListeners : messageThreadListeners).addChangeListener(listener);
    // listenerCount counts add calls across both groups. Off the message thread,
    // informChangeListeners reads it to return early when it is zero.
    ++listenerCount;
}

void AbstractParameter::removeChangeListener(tezControllableAPI::ParameterChangeListener* listener, bool synchronous)
{
    (synchronous ? synchronousListeners : messageThreadListeners).removeChangeListener(listener);
    --listenerCount;
}

bool AbstractParameter::hasChangeListeners()
{
    return synchronousListeners.hasListeners() || messageThreadListeners.hasListeners();
}

void AbstractParameter::informChangeListeners(bool, bool skipSynchronous)
{
    // On the message thread, synchronous listeners (unless skipSynchronous is set) and then
    // message-thread listeners are called directly. On any other thread the call returns at once
    // when the count is zero. Otherwise synchronous listeners run on the calling thread, and
    // message-thread listeners are reached only by queuing this parameter on its type.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (! onMessageThread && listenerCount.load() == 0)
        return;
    if (! skipSynchronous)
        synchronousListeners.sendSynchronousChangeMessage();
    if (onMessageThread)
    {
        messageThreadListeners.sendSynchronousChangeMessage();
        return;
    }
    // Queue only when someone waits on the message thread: the timer would
    // find nobody to tell, and the slot is better kept free.
    if (messageThreadListeners.hasListeners())
        if (auto* type = getType())
        {
            // The flag is set before queuing so that the destructor will tell the types to drop
            // this parameter.
            wasQueued = true;
            type->asyncInform(this);
        }
}

// Setting the strategy that is already held is skipped.
void AbstractParameter::setUpdateStrategy(tezControllableAPI::ChangeListenerStrategy* strategy)
{
    if (strategy != updateStrategy.get())
        updateStrategy = strategy;
}

tezControllableAPI::AutomationHandle* AbstractParameter::enableAutomation(
    juce::AudioProcessor* processor, int index, juce::String displayName,
    tezControllableAPI::AutomationNormalizer* normalizer)
{
    // Each call replaces the previously held handle, and disableAutomation drops it.
    automationHandle = new BasicAutomationHandle(processor, index, displayName, this, normalizer);
    return automationHandle.get();
}

void AbstractParameter::disableAutomation()
{
    automationHandle = nullptr;
}

tezControllableAPI::Parameter* AbstractParameter::createView(const juce::String& viewName,
                                                             tezControllableAPI::ParameterType* type)
{
    // Without an explicit type the view takes this parameter's type. If there is neither, no view
    // is made.
    if (type == nullptr)
        type = getType();
    if (type == nullptr)
        return nullptr;
    tezControllableAPI::Parameter::Ptr view(type->createParameter(viewName));

    // Value, minimum, maximum and default of the view read and write ours.
    auto bindTo = [&](tezControllableAPI::ParameterValue* target, auto createForwarding) {
        // The slot is chosen by comparing pointers with our own value, minimum and maximum, and
        // anything else maps to the default slot. If two of ours are the same object, the first
        // match wins.
        auto* slot = target == getValue()      ? view->getValue()
                     : target == getMinValue() ? view->getMinValue()
                     : target == getMaxValue() ? view->getMaxValue()
                                               : view->getDefaultValue();
        // The view's slot is swapped for a forwarding value that reads and writes ours, converted
        // to the view's kind, e.g. an int view over a double parameter.
        if (slot != nullptr && target != nullptr)
            slot->replaceWith(createForwarding(view.get(), target));
    };
    auto bindAll = [&](auto createForwarding) {
        bindTo(getValue(), createForwarding);
        bindTo(getMinValue(), createForwarding);
        bindTo(getMaxValue(), createForwarding);
        bindTo(getDefaultValue(), createForwarding);
    };
    // The forwarding kind follows the view's type, not ours. A type that is none of the four
    // leaves the view's values unbound.
    if (type->isFloat())
        bindAll([](tezControllableAPI::Parameter* p,
                   tezControllableAPI::ParameterValue* t) -> tezControllableAPI::ParameterValue* {
            return new ForwardingFloatParameterValue(p, t);
        });
    else if (type->isString())
        bindAll([](tezControllableAPI::Parameter* p,
                   tezControllableAPI::ParameterValue* t) -> tezControllableAPI::ParameterValue* {
            return new ForwardingStringParameterValue(p, t);
        });
    else if (type->isInt())
        bindAll([](tezControllableAPI::Parameter* p,
                   tezControllableAPI::ParameterValue* t) -> tezControllableAPI::ParameterValue* {
            return new ForwardingIntParameterValue(p, t);
        });
    else if (type->isBool())
        bindAll([](tezControllableAPI::Parameter* p,
                   tezControllableAPI::ParameterValue* t) -> tezControllableAPI::ParameterValue* {
            return new ForwardingBoolParameterValue(p, t);
        });
    return releaseToCaller(view);
}

tezControllableAPI::Parameter* AbstractParameter::createCopy(const juce::String& copyName)
{
    auto* type = getType();
    if (type == nullptr)
        return nullptr;
    tezControllableAPI::Parameter::Ptr copy(type->createParameter(copyName));

    // Each target list is cleared first and then rebuilt entry by entry from the source. A null
    // list on either side is skipped, and an entry that addValue cannot create is left out.
    auto copyList = [](tezControllableAPI::ParameterValueList* from, tezControllableAPI::ParameterValueList* to) {
        if (from == nullptr || to == nullptr)
            return;
        to->removeAllValues();
        for (int index = 0; index < from->getSize(); ++index)
            if (auto* added = to->addValue())
                added->copyFrom(from->getValue(index).get());
    };
    copyList(getChoices(), copy->getChoices());
    copyList(getValueList(), copy->getValueList());

    auto copyValue = [](tezControllableAPI::ParameterValue* from, tezControllableAPI::ParameterValue* to) {
        if (from != nullptr && to != nullptr)
            to->copyFrom(from);
    };
    // Single values are copied with copyFrom, after the lists. A missing value on either side is
    // skipped.
    copyValue(getValue(), copy->getValue());
    copyValue(getMinValue(), copy->getMinValue());
    copyValue(getMaxValue(), copy->getMaxValue());
    copyValue(getDefaultValue(), copy->getDefaultValue());
    return releaseToCaller(copy);
}

AbstractParameter::AsyncInformThread* AbstractParameter::AsyncInformThread::instance = nullptr;
juce::CriticalSection AbstractParameter::AsyncInformThread::instanceLock;

AbstractParameter::AsyncInformThread::AsyncInformThread() : juce::Thread("AsyncInformThread") {}

// Stops the thread, waiting up to 1000 ms, then clears the shared instance under instanceLock so
// that getInstance builds a fresh one.
AbstractParameter::AsyncInformThread::~AsyncInformThread()
{
    stopThread(1000);
    const juce::ScopedLock scopedLock(instanceLock);
    instance = nullptr;
}

// Creates the shared thread lazily under instanceLock. It is not started here.
AbstractParameter::AsyncInformThread* AbstractParameter::AsyncInformThread::getInstance()
{
    const juce::ScopedLock scopedLock(instanceLock);
    if (instance == nullptr)
        instance = new AsyncInformThread();
    return instance;
}

void AbstractParameter::AsyncInformThread::addParameter(AbstractParameter* parameter)
{
    const juce::ScopedLock scopedLock(lock);
    parameters.addIfNotAlreadyThere(parameter);
}

void AbstractParameter::AsyncInformThread::removeParameter(AbstractParameter* parameter)
{
    const juce::ScopedLock scopedLock(lock);
    parameters.removeFirstMatchingValue(parameter);
}

// Holding instanceLock keeps the instance from being cleared while it is compared.
bool AbstractParameter::AsyncInformThread::isCurrentThread()
{
    const juce::ScopedLock scopedLock(instanceLock);
    return instance != nullptr && juce::Thread::getCurrentThread() == instance;
}

// The list lock is held for the whole pass, so parameters cannot be added or removed while one is
// being informed. The result is true if at least one parameter was informed.
bool AbstractParameter::AsyncInformThread::checkForPendingUpdates()
{
    bool informed = false;
    const juce::ScopedLock scopedLock(lock);
    for (auto* parameter : parameters)
        if (parameter->hasAsyncInformPending())
        {
            parameter->informChangeListeners(false, false);
            informed = true;
        }
    return informed;
}

// Polls roughly every 5 ms until asked to exit. wait returns early if the thread is notified.
void AbstractParameter::AsyncInformThread::run()
{
    while (! threadShouldExit())
    {
        checkForPendingUpdates();
        wait(5);
    }
}
}
