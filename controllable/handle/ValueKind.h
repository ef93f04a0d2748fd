/*
 * Maps each of the four value kinds (double, int, bool and juce::String) to the typed getter and
 * setter of a parameter value, the adder of a value list, and the forwarding value class for that
 * kind. Generic code such as AbstractValueWrapper reaches these only through ValueKind<T>. The
 * primary template is declared but never defined, so using a kind without a specialization fails
 * to compile. Setters and adders pass the library's integer code back unchanged.
 */
#pragma once
#include "controllable/api/ParameterValueList.h"
#include "controllable/lib/ForwardingBoolParameterValue.h"
#include "controllable/lib/ForwardingFloatParameterValue.h"
#include "controllable/lib/ForwardingIntParameterValue.h"
#include "controllable/lib/ForwardingStringParameterValue.h"

namespace tezControllableHandle
{
// The getter, setter, list adder and forwarding value of each value kind.
template <typename T>
struct ValueKind;

// Forwarding is the class that AbstractValueWrapper::bindTo builds from the owning parameter and a
// target value, so that a double slot reads and writes the target converted to double.
template <>
struct ValueKind<double>
{
    static double get(tezControllableAPI::ParameterValue& value) { return value.getFloat(); }
    // The wrappers treat a returned 0 as success and only then mirror the number into the current
    // value.
    static int set(tezControllableAPI::ParameterValue& value, double x) { return value.setFloat(x); }
    static int add(tezControllableAPI::ParameterValueList& list, double x) { return list.addFloat(x); }
    using Forwarding = tezControllableLib::ForwardingFloatParameterValue;
};

template <>
struct ValueKind<int>
{
    static int get(tezControllableAPI::ParameterValue& value) { return value.getInt(); }
    static int set(tezControllableAPI::ParameterValue& value, int x) { return value.setInt(x); }
    static int add(tezControllableAPI::ParameterValueList& list, int x) { return list.addInt(x); }
    using Forwarding = tezControllableLib::ForwardingIntParameterValue;
};

template <>
struct ValueKind<bool>
{
    static bool get(tezControllableAPI::ParameterValue& value) { return value.getBool(); }
    static int set(tezControllableAPI::ParameterValue& value, bool x) { return value.setBool(x); }
    static int add(tezControllableAPI::ParameterValueList& list, bool x) { return list.addBool(x); }
    using Forwarding = tezControllableLib::ForwardingBoolParameterValue;
};

template <>
struct ValueKind<juce::String>
{
    static juce::String get(tezControllableAPI::ParameterValue& value) { return value.getString(); }
    static int set(tezControllableAPI::ParameterValue& value, const juce::String& x) { return value.setString(x); }
    static int add(tezControllableAPI::ParameterValueList& list, const juce::String& x) { return list.addString(x); }
    using Forwarding = tezControllableLib::ForwardingStringParameterValue;
};
}
