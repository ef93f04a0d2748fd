#pragma once
#include "controllable/api/AutomationHandle.h"
#include "controllable/api/AutomationNormalizer.h"
#include "controllable/api/Parameter.h"
#include "controllable/lib/BoolShortcutValue.h"
#include "controllable/lib/FloatShortcutValue.h"
#include "controllable/lib/IntShortcutValue.h"
#include <memory>

namespace juce
{
class AudioProcessor;
}

namespace tezControllableLib
{
// Maps one parameter to a host's 0..1 automation value through a normalizer
// and talks to the processor by parameter index. Host writes go through a
// shortcut value: they do not clamp and bypass the update strategy.
// The parameter is not counted: it owns this handle (enableAutomation), and a
// counted back reference would keep both alive for ever. Whoever builds a
// handle directly keeps the parameter alive while the handle is used.
class BasicAutomationHandle : public tezControllableAPI::AutomationHandle
{
public:
    // An empty name shows the parameter's name; without a normalizer, bool
    // parameters get a BoolAutomationNormalizer, parameters with choices a
    // ChoiceAutomationNormalizer, all others a linear one. Takes ownership
    // of the normalizer.
    BasicAutomationHandle(juce::AudioProcessor* processor, int index, const juce::String& name,
                          tezControllableAPI::Parameter* parameter,
                          tezControllableAPI::AutomationNormalizer* normalizer);
    ~BasicAutomationHandle() override;

    void beginParameterChangeGesture() override;
    void endParameterChangeGesture() override;
    void setValueNotifyingHost(const double& value) override;
    void setValueNotifyingHost(const int& value) override;
    void setValueNotifyingHost(bool value) override;
    float getNormalizedValue() override;
    float getNormalizedDefaultValue() override;
    void setNormalizedValue(const float& normalized) override;
    tezControllableAPI::Parameter* getParameter() override { return parameter; }
    juce::String getDisplayName() override { return displayName; }
    float normalizeValue(tezControllableAPI::ParameterValue* value) override;

    tezControllableAPI::AutomationNormalizer* getNormalizer() const { return normalizer.get(); }
    int getIndex() const { return parameterIndex; }

private:
    void sendToHost(float normalized);
    double getMinimum() const;
    double getMaximum() const;

    tezControllableAPI::Parameter* parameter;
    std::unique_ptr<tezControllableAPI::AutomationNormalizer> normalizer;
    BoolShortcutValue boolShortcut;
    IntShortcutValue intShortcut;
    FloatShortcutValue doubleShortcut;
    int parameterIndex;
    juce::String displayName;
    juce::AudioProcessor* audioProcessor;
};
}
