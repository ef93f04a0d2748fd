#pragma once
#include "controllable/api/Controllable.h"
#include "controllable/lib/AbstractDelegatingParameter.h"
#include "controllable/lib/DynamicForwardingChangeListener.h"
#include "controllable/lib/DynamicValueProvider.h"
#include <memory>

namespace tezControllableLib
{
// Delegates to the parameter named targetName of whichever controllable the
// provider currently answers (looked up again when the answer changes). A
// selector parameter, when given, re-announces this parameter whenever it
// changes. Always transient; automation goes to the current target. Not
// thread-safe: use it from one thread (the message thread).
class DynamicDelegatingParameter : public AbstractDelegatingParameter
{
public:
    DynamicDelegatingParameter(const juce::String& parameterName, const juce::String& targetParameterName,
                               DynamicValueProvider<tezControllableAPI::Controllable*>* controllableProvider,
                               tezControllableAPI::Parameter* selector = nullptr);
    ~DynamicDelegatingParameter() override;

    // Null while the provider answers no controllable or one without a
    // parameter of the target name.
    tezControllableAPI::Parameter* getTarget() override;
    bool isTransient() override { return true; }

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override;

    tezControllableAPI::AutomationHandle* enableAutomation(juce::AudioProcessor*, int, juce::String,
                                                           tezControllableAPI::AutomationNormalizer*) override
    {
        return nullptr;
    }
    void disableAutomation() override {}
    tezControllableAPI::AutomationHandle* getAutomationHandle() override;

private:
    void unregisterFromTarget();

    juce::String targetName;
    DynamicValueProvider<tezControllableAPI::Controllable*>* provider;
    tezControllableAPI::Controllable* cachedControllable = nullptr;
    tezControllableAPI::Parameter::Ptr cachedTarget;
    tezControllableAPI::ParameterType* cachedType = nullptr;
    std::unique_ptr<DynamicForwardingChangeListener> selectorListener;
};
}
