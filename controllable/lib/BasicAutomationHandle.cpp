/*
 * Translates between one parameter's value and the host's 0..1 automation range. Writes toward the
 * host pick a path by the parameter's kind. Ints are rounded and normalized against integer
 * bounds, bools go as 0 or 1, and the rest go through the normalizer against float bounds. Each
 * result reaches the processor by index. Host writes come back through setNormalizedValue, which
 * denormalizes and stores through the shortcut that the constructor aimed at the parameter's
 * current value.
 */
#include "controllable/lib/BasicAutomationHandle.h"
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/lib/BoolAutomationNormalizer.h"
#include "controllable/lib/ChoiceAutomationNormalizer.h"
#include "controllable/lib/LinearAutomationNormalizer.h"
#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>

namespace tezControllableLib
{
namespace
{
// Tolerates nulls: a missing parameter or type counts as not being of the kind, so every kind
// branch below simply falls through.
bool isOfKind(tezControllableAPI::Parameter* parameter, bool (tezControllableAPI::ParameterType::*kind)() const)
{
    auto* type = parameter != nullptr ? parameter->getType() : nullptr;
    return type != nullptr && (type->*kind)();
}

bool hasChoices(tezControllableAPI::Parameter* parameter)
{
    auto* choices = parameter != nullptr ? parameter->getChoices() : nullptr;
    return choices != nullptr && choices->getSize() > 0;
}

// Turns a double into an int. NaN and infinities give 0; other values round to nearest with ties
// to even under the default rounding mode, then saturate. For example, 2.5 gives 2, 3.5 gives 4
// and 1e12 gives the int maximum.
int roundHalfToEven(double x)
{
    if (! std::isfinite(x))
        return 0;
    return (int) juce::jlimit((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                              std::nearbyint(x));
}
}

BasicAutomationHandle::BasicAutomationHandle(juce::AudioProcessor* processor, int index, const juce::String& name,
                                             tezControllableAPI::Parameter* automatedParameter,
                                             tezControllableAPI::AutomationNormalizer* givenNormalizer)
    : parameter(automatedParameter), normalizer(givenNormalizer), parameterIndex(index),
      displayName(name.isEmpty() && automatedParameter != nullptr ? automatedParameter->getName() : name),
      audioProcessor(processor)
{
    // With no parameter, the handle keeps only what was passed in: no shortcut target and no
    // default normalizer.
    if (parameter == nullptr)
        return;
    // Only one shortcut is aimed, at the parameter's current value, and it matches the parameter's
    // kind. A string parameter gets none, so host writes to it change nothing in
    // setNormalizedValue.
    if (isOfKind(parameter, &tezControllableAPI::ParameterType::isFloat))
        doubleShortcut.updateTarget(parameter->getValue());
    else if (isOfKind(parameter, &tezControllableAPI::ParameterType::isInt))
        intShortcut.updateTarget(parameter->getValue());
    else if (isOfKind(parameter, &tezControllableAPI::ParameterType::isBool))
        boolShortcut.updateTarget(parameter->getValue());

    // Bool is tested before choices, so a bool parameter that also has choices still gets the bool
    // normalizer.
    if (normalizer == nullptr)
    {
        if (isOfKind(parameter, &tezControllableAPI::ParameterType::isBool))
            normalizer.reset(new BoolAutomationNormalizer(parameter));
        else if (hasChoices(parameter))
            normalizer.reset(new ChoiceAutomationNormalizer(parameter));
        else
            normalizer.reset(new LinearAutomationNormalizer(0.0f));
    }
}

BasicAutomationHandle::~BasicAutomationHandle() = default;

// The index-based processor calls are the ones hosts of every age answer;
// JUCE marks them deprecated in favour of parameter objects.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

void BasicAutomationHandle::beginParameterChangeGesture()
{
    // A handle built without a processor skips gestures and value notifications without any error.
    if (audioProcessor != nullptr)
        audioProcessor->beginParameterChangeGesture(parameterIndex);
}

void BasicAutomationHandle::endParameterChangeGesture()
{
    if (audioProcessor != nullptr)
        audioProcessor->endParameterChangeGesture(parameterIndex);
}

void BasicAutomationHandle::sendToHost(float normalized)
{
    if (audioProcessor != nullptr)
        audioProcessor->setParameterNotifyingHost(parameterIndex, normalized);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

double BasicAutomationHandle::getMinimum() const
{
    auto* minValue = parameter != nullptr ? parameter->getMinValue() : nullptr;
    return minValue != nullptr ? minValue->getFloat() : 0.0;
}

double BasicAutomationHandle::getMaximum() const
{
    auto* maxValue = parameter != nullptr ? parameter->getMaxValue() : nullptr;
    return maxValue != nullptr ? maxValue->getFloat() : 1.0;
}

void BasicAutomationHandle::setValueNotifyingHost(const double& value)
{
    // Int parameters are rounded and re-sent through the int overload, so they normalize against
    // bounds read with getInt. For example, 2.5 is sent as 2.
    if (isOfKind(parameter, &tezControllableAPI::ParameterType::isInt))
    {
        const int intValue = roundHalfToEven(value);
        setValueNotifyingHost(intValue);
        return;
    }
    // Missing bounds fall back to 0 and 1.
    sendToHost(normalizer->normalizeValue(value, getMinimum(), getMaximum()));
}

void BasicAutomationHandle::setValueNotifyingHost(const int& value)
{
    // Bounds are read as ints and default to 0 and 1, so a parameter without a min and a max is
    // normalized as if its range were 0..1.
    auto* minValue = parameter != nullptr ? parameter->getMinValue() : nullptr;
    auto* maxValue = parameter != nullptr ? parameter->getMaxValue() : nullptr;
    const int minimum = minValue != nullptr ? minValue->getInt() : 0;
    const int maximum = maxValue != nullptr ? maxValue->getInt() : 1;
    sendToHost(normalizer->normalizeValue((double) value, (double) minimum, (double) maximum));
}

void BasicAutomationHandle::setValueNotifyingHost(bool value)
{
    // Bools bypass the normalizer and the bounds entirely.
    sendToHost(value ? 1.0f : 0.0f);
}

float BasicAutomationHandle::normalizeValue(tezControllableAPI::ParameterValue* value)
{
    if (value == nullptr || parameter == nullptr)
        return 0.0f;
    // Bool parameters map straight to 0 or 1; every other kind is read as a float and normalized
    // against float bounds.
    if (isOfKind(parameter, &tezControllableAPI::ParameterType::isBool))
        return value->getBool() ? 1.0f : 0.0f;
    return normalizer->normalizeValue(value->getFloat(), getMinimum(), getMaximum());
}

float BasicAutomationHandle::getNormalizedValue()
{
    return normalizeValue(parameter != nullptr ? parameter->getValue() : nullptr);
}

float BasicAutomationHandle::getNormalizedDefaultValue()
{
    return normalizeValue(parameter != nullptr ? parameter->getDefaultValue() : nullptr);
}

// Host writes go directly into the shortcut's target, with no clamping and no update-strategy
// call. An int parameter gets the denormalized value rounded with ties to even. A bool becomes
// true only strictly above 0.5, so 0.5 itself gives false.
void BasicAutomationHandle::setNormalizedValue(const float& normalized)
{
    if (parameter == nullptr)
        return;
    if (isOfKind(parameter, &tezControllableAPI::ParameterType::isFloat))
        doubleShortcut.set(normalizer->denormalizeValue(normalized, getMinimum(), getMaximum()));
    else if (isOfKind(parameter, &tezControllableAPI::ParameterType::isInt))
        intShortcut.set(roundHalfToEven(normalizer->denormalizeValue(normalized, getMinimum(), getMaximum())));
    else if (isOfKind(parameter, &tezControllableAPI::ParameterType::isBool))
        boolShortcut.set(normalized > 0.5f);
}
}
