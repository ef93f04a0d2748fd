/*
 * Builds and replaces the value objects that a parameter owns. Every one of them is created
 * through the parameter type. Replacements are matched by object identity, and each replacement
 * ends with a change announcement.
 */
#include "controllable/lib/ValueHoldingParameter.h"

namespace tezControllableLib
{
ValueHoldingParameter::ValueHoldingParameter(const juce::String& parameterName,
                                             tezControllableAPI::ParameterType* parameterType,
                                             tezControllableAPI::ParameterValue* givenDefault)
    : AbstractParameter(parameterName), type(parameterType)
{
    jassert(parameterType != nullptr);
    // Converter and modifier start as the type's defaults and can later be swapped through the
    // setters.
    converter = type->getDefaultValueConverter();
    modifier = type->getDefaultValueModifier();
    minValue = type->createValue(this, tezControllableAPI::MIN_VALUE);
    maxValue = type->createValue(this, tezControllableAPI::MAX_VALUE);
    choices = type->createValueList(this, tezControllableAPI::CHOICES);
    // A given default is kept as it is; the type builds one only when none is given.
    defaultValue =
        givenDefault != nullptr ? givenDefault : type->createDefaultValue(this, tezControllableAPI::DEFAULT_VALUE);
    // value must be created after the default because it starts as a copy of it.
    value = type->createValue(this, tezControllableAPI::VALUE);
    value->copyFrom(defaultValue.get());
    valueList = type->createValueList(this, tezControllableAPI::VALUE_LIST);
}

ValueHoldingParameter::~ValueHoldingParameter()
{
    // Notifies the type of the deletion, if a type was set.
    if (type != nullptr)
        type->onParameterDeleted(this);
}

void ValueHoldingParameter::replaceValue(const tezControllableAPI::ParameterValue* old,
                                         tezControllableAPI::ParameterValue* replacement)
{
    // The slots are checked in this order. A pointer that matches no slot changes nothing, yet
    // listeners are still informed.
    if (old == value.get())
        value = replacement;
    else if (old == minValue.get())
        minValue = replacement;
    else if (old == maxValue.get())
        maxValue = replacement;
    else if (old == defaultValue.get())
        defaultValue = replacement;
    informChangeListeners(false, false);
}

void ValueHoldingParameter::replaceValueList(const tezControllableAPI::ParameterValueList* old,
                                             tezControllableAPI::ParameterValueList* replacement)
{
    if (old == valueList.get())
        valueList = replacement;
    else if (old == choices.get())
    {
        // Both the single value and each entry of the value list are asked to update their choice
        // index once the choice list changes.
        choices = replacement;
        if (value != nullptr)
            value->updateChoiceIndex();
        if (valueList != nullptr)
            for (auto* listValue : valueList->asArray())
                listValue->updateChoiceIndex();
    }
    informChangeListeners(false, false);
}
}
