/*
 * Base class of the parameter kinds. Subclasses pass their kind flags to the constructor and
 * override value creation. This class supplies the default converter and no default modifier.
 * Writers call asyncInform from any thread, and the message-thread timer drains the fifo.
 * initTimer and stopTimer count users, so each initTimer needs a matching stopTimer.
 */
#pragma once
#include "controllable/api/ParameterType.h"
#include "controllable/lib/AsyncUpdateTimer.h"
#include "controllable/lib/DefaultValueConverter.h"
#include "controllable/lib/LockFreeParameterFifo.h"
#include <atomic>
#include <memory>

namespace tezControllableLib
{
// What the four kinds share: flags, the default converter, and the FIFO and
// timer that deliver changes made off the message thread.
class ParameterTypeImpl : public tezControllableAPI::ParameterType
{
public:
    // The bool and float subclasses each set exactly one kind flag; valueList marks the MULTI_
    // variants.
    ParameterTypeImpl(bool stringKind, bool floatKind, bool intKind, bool boolKind, bool valueList);
    ~ParameterTypeImpl() override;

    bool isString() const override { return stringFlag; }
    bool isFloat() const override { return floatFlag; }
    bool isInt() const override { return intFlag; }
    bool isBool() const override { return boolFlag; }
    bool isValueList() const override { return valueListFlag; }

    tezControllableAPI::ParameterDef* createParameter(juce::String name) override;
    tezControllableAPI::ParameterValueList* createValueList(tezControllableAPI::Parameter* parameter,
                                                            tezControllableAPI::ParameterValueRole role) const override;
    tezControllableAPI::ValueConverter* getDefaultValueConverter() const override { return defaultConverter.get(); }
    tezControllableAPI::ValueModifier* getDefaultValueModifier() const override { return nullptr; }

    void asyncInform(tezControllableAPI::Parameter* parameter) override;
    void onParameterDeleted(tezControllableAPI::Parameter* parameter) override;
    void clearAsyncInformQueue() override;
    void initTimer() override;
    void stopTimer() override;
    void timerCallback() override;

    // Entries waiting for the next tick (for tests and diagnostics).
    int getNumQueued() const { return fifo.getNumReady(); }
    bool isTimerRunning() const;

private:
    bool stringFlag, floatFlag, intFlag, boolFlag, valueListFlag;
    // Created and destroyed under timerLock; it is null while no user holds the timer.
    std::unique_ptr<AsyncUpdateTimer> timer;
    LockFreeParameterFifo fifo;
    juce::ReferenceCountedObjectPtr<DefaultValueConverter> defaultConverter;
    // The number of initTimer calls not yet matched by a stopTimer call.
    std::atomic<int> timerUserCount { 0 };
    juce::CriticalSection timerLock;
};
}
