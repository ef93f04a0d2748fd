/*
 * Fakes for the parameter framework's tests: newParameter makes a parameter through a type's own
 * factory, CountingStrategy tallies onValueChanged calls, and CountingListener records each change
 * callback. The listener guards its name and thread lists with one mutex, so callbacks arriving on
 * several threads can be checked afterwards through the copies getNames and getThreads return. Its
 * count is atomic, so a test can poll it without taking the lock.
 */
#pragma once
#include "controllable/api/ChangeListenerStrategy.h"
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/api/ParameterDef.h"
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Small fakes for the parameter framework's tests.
namespace ControllableTest
{
inline tezControllableAPI::ParameterDef::Ptr newParameter(tezControllableAPI::ParameterType* type,
                                                          const juce::String& name)
{
    return type->createParameter(name);
}

// Counts onValueChanged calls instead of informing anybody.
struct CountingStrategy : tezControllableAPI::ChangeListenerStrategy
{
    void onValueChanged() override { ++count; }
    int count = 0;
};

// Counts callbacks and remembers, in order, which parameter and thread each came from.
struct CountingListener : tezControllableAPI::ParameterChangeListener
{
    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override
    {
        const std::lock_guard<std::mutex> guard(mutex);
        // A null parameter is recorded as "<null>" rather than dereferenced, so a test still sees
        // that the callback came.
        names.add(changed != nullptr ? changed->getName() : juce::String("<null>"));
        threads.push_back(std::this_thread::get_id());
        ++count;
    }

    juce::StringArray getNames()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return names;
    }

    std::vector<std::thread::id> getThreads()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return threads;
    }

    std::atomic<int> count { 0 };
    std::mutex mutex;
    juce::StringArray names;
    std::vector<std::thread::id> threads;
};
}
