#pragma once
#include "controllable/api/ParameterValueRole.h"
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
class Parameter;
class ParameterDef;
class ParameterValue;
class ParameterValueList;
class ValueConverter;
class ValueModifier;

// The kind of a parameter. Eight shared instances exist for the whole run;
// each owns the FIFO and the 20 ms timer that carry changes made off the
// message thread to message-thread listeners. Threads: asyncInform and
// onParameterDeleted are safe from any thread, asyncInform also from the
// audio thread (no lock, allocation or output; a full queue counts the
// drop and the timer reports it). The timer and its callback belong to the
// message thread, and so do initTimer and stopTimer.
class ParameterType : public virtual juce::ReferenceCountedObject
{
public:
    ~ParameterType() override = default;

    virtual bool isString() const = 0;
    virtual bool isFloat() const = 0;
    virtual bool isInt() const = 0;
    virtual bool isBool() const = 0;
    virtual bool isValueList() const = 0;

    // Each returns a new object with a reference count of zero.
    virtual ParameterDef* createParameter(juce::String name) = 0;
    virtual ParameterValue* createValue(Parameter* parameter, ParameterValueRole role) const = 0;
    virtual ParameterValueList* createValueList(Parameter* parameter, ParameterValueRole role) const = 0;
    virtual ParameterValue* createDefaultValue(Parameter* parameter, ParameterValueRole role) const = 0;

    virtual ValueConverter* getDefaultValueConverter() const = 0;
    virtual ValueModifier* getDefaultValueModifier() const = 0;

    // Queues `parameter` for its message-thread listeners; any thread.
    virtual void asyncInform(Parameter* parameter) = 0;
    // Nulls queued entries of a parameter that is going away.
    virtual void onParameterDeleted(Parameter* parameter) = 0;
    virtual void clearAsyncInformQueue() = 0;

    // Counted: the timer runs while more initTimer than stopTimer calls were made.
    virtual void initTimer() = 0;
    virtual void stopTimer() = 0;
    virtual void timerCallback() = 0;

    // The shared instances; the implementation library defines them (api/ depends on nothing
    // in lib/, lib/ implements api/).
    static ParameterType* const FLOAT;
    static ParameterType* const STRING;
    static ParameterType* const INT;
    static ParameterType* const BOOL;
    static ParameterType* const MULTI_FLOAT;
    static ParameterType* const MULTI_STRING;
    static ParameterType* const MULTI_INT;
    static ParameterType* const MULTI_BOOL;

    // Called once at start-up and once at shut-down, on the message thread.
    static void initTimersForAllTypes();
    static void stopTimersForAllTypes();
};
}
