#pragma once
#include "controllable/api/ParameterValueRole.h"
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
class Parameter;
class ValueConverter;
class ValueModifier;

// One value slot of a parameter, readable and writable in all four kinds.
// Setters return 0 on success, an error code otherwise; nothing throws.
// Threads: getters and setters are safe from any thread and never see a torn
// value. Numbers are lock-free atomics, so the audio thread may use them (best
// through a handle's raw pointer or a shortcut, which skip conversion);
// text is guarded by a short mutex, so the audio thread must not read or
// set a text value. A value belongs to one parameter (not counted).
class ParameterValue : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterValue>;

    ~ParameterValue() override = default;

    virtual bool isUndefined() const = 0;
    virtual juce::String getString() = 0;
    virtual double getFloat() = 0;
    virtual int getInt() = 0;
    virtual bool getBool() = 0;

    // Index into the parameter's choices, -1 when the value matches none.
    virtual int getChoiceIndex() const = 0;
    virtual void updateChoiceIndex() = 0;
    virtual Ptr getNearestChoice() { return nullptr; }

    virtual void setUndefined() = 0;
    virtual int setString(const juce::String& value) = 0;
    virtual int setFloat(const double& value) = 0;
    virtual int setInt(const int& value) = 0;
    virtual int setBool(const bool& value) = 0;

    virtual int copyFrom(ParameterValue* other) = 0;
    virtual int replaceWith(ParameterValue* replacement) = 0;

    virtual Parameter* getParameter() const = 0;
    virtual ParameterValueRole getRole() const = 0;
    virtual ValueConverter* getConverter() const = 0;
    virtual ValueModifier* getModifier() const = 0;
};
}
