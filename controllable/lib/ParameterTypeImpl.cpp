/*
 * Implements the asynchronous notification path shared by the four kinds. Parameters changed off
 * the message thread queue themselves into the lock-free FIFO through asyncInform. A timer, shared
 * by counting initTimer and stopTimer calls, drains the FIFO on the message thread and calls
 * informChangeListeners for each live entry. onParameterDeleted nulls a deleted parameter's queued
 * entries, so the timer skips them.
 */
#include "controllable/lib/ParameterTypeImpl.h"
#include "controllable/lib/ParameterValueListImpl.h"
#include "controllable/lib/ValueHoldingParameter.h"
#include <iostream>

namespace tezControllableLib
{
ParameterTypeImpl::ParameterTypeImpl(bool stringKind, bool floatKind, bool intKind, bool boolKind, bool valueList)
    : stringFlag(stringKind), floatFlag(floatKind), intFlag(intKind), boolFlag(boolKind), valueListFlag(valueList),
      defaultConverter(new DefaultValueConverter())
{
}

ParameterTypeImpl::~ParameterTypeImpl() = default;

tezControllableAPI::ParameterDef* ParameterTypeImpl::createParameter(juce::String name)
{
    return new ValueHoldingParameter(name, this);
}

tezControllableAPI::ParameterValueList* ParameterTypeImpl::createValueList(
    tezControllableAPI::Parameter* parameter, tezControllableAPI::ParameterValueRole role) const
{
    return new ParameterValueListImpl(parameter, role);
}

void ParameterTypeImpl::asyncInform(tezControllableAPI::Parameter* parameter)
{
    // When the queue is full, the entry is dropped; push counts it for the next timer report.
    fifo.push(parameter);
}

void ParameterTypeImpl::onParameterDeleted(tezControllableAPI::Parameter* parameter)
{
    fifo.nullEntriesOf(parameter);
}

void ParameterTypeImpl::clearAsyncInformQueue()
{
    fifo.clear();
}

void ParameterTypeImpl::initTimer()
{
    // Only the call that raises the count from 0 creates and starts the timer; later calls just
    // count.
    if (timerUserCount.fetch_add(1) == 0)
    {
        const juce::ScopedLock scopedLock(timerLock);
        timer = std::make_unique<AsyncUpdateTimer>(this);
        timer->startTimer(AsyncUpdateTimer::intervalMilliseconds);
    }
}

void ParameterTypeImpl::stopTimer()
{
    // Only the call that brings the count back to 0 stops and destroys the timer; earlier ones
    // only decrement.
    if (timerUserCount.fetch_sub(1) == 1)
    {
        const juce::ScopedLock scopedLock(timerLock);
        if (timer != nullptr)
            timer->stopTimer();
        timer.reset();
    }
}

bool ParameterTypeImpl::isTimerRunning() const
{
    const juce::ScopedLock scopedLock(timerLock);
    return timer != nullptr && timer->isTimerRunning();
}

void ParameterTypeImpl::timerCallback()
{
    // Writers only count what a full queue dropped; the message thread says so.
    fifo.reportDropped(std::cerr);
    // Only what was queued before this tick: a thread that keeps changing
    // parameters must not keep the message thread here for ever.
    int remaining = fifo.getNumReady();
    tezControllableAPI::Parameter* parameter = nullptr;
    // Re-checking the timer each round ends the drain once stopTimer has reset it. Null entries
    // belong to deleted parameters and are skipped.
    while (remaining-- > 0 && timer != nullptr && timer->isTimerRunning() && fifo.pop(parameter))
        if (parameter != nullptr)
            parameter->informChangeListeners(false, true);
}
}
