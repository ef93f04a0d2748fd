#pragma once
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/api/ValueConverter.h"
#include "controllable/api/ValueModifier.h"
#include "controllable/lib/AbstractParameter.h"

namespace tezControllableLib
{
// A parameter that owns its values. A new one holds its default value; its
// minimum and maximum stay undefined (no clamping) until set.
// Threads: its values may be set and read anywhere (numbers also on the
// audio thread); replacing a value or list object is for one thread at a
// time while nobody else uses the parameter. Its destructor nulls its queued
// change entries; release it on the message thread when it has
// message-thread listeners (the timer may be delivering to it).
class ValueHoldingParameter : public AbstractParameter
{
public:
    ValueHoldingParameter(const juce::String& parameterName, tezControllableAPI::ParameterType* parameterType,
                          tezControllableAPI::ParameterValue* defaultValue = nullptr);
    ~ValueHoldingParameter() override;

    tezControllableAPI::ParameterType* getType() override { return type.get(); }
    tezControllableAPI::ValueConverter* getConverter() override { return converter.get(); }
    tezControllableAPI::ValueModifier* getModifier() override { return modifier.get(); }
    void setConverter(tezControllableAPI::ValueConverter* newConverter) override { converter = newConverter; }
    void setModifier(tezControllableAPI::ValueModifier* newModifier) override { modifier = newModifier; }

    tezControllableAPI::ParameterValue* getValue() override { return value.get(); }
    tezControllableAPI::ParameterValueList* getValueList() override { return valueList.get(); }
    tezControllableAPI::ParameterValue* getDefaultValue() override { return defaultValue.get(); }
    tezControllableAPI::ParameterValue* getMinValue() override { return minValue.get(); }
    tezControllableAPI::ParameterValue* getMaxValue() override { return maxValue.get(); }
    tezControllableAPI::ParameterValueList* getChoices() override { return choices.get(); }

    void replaceValue(const tezControllableAPI::ParameterValue* old,
                      tezControllableAPI::ParameterValue* replacement) override;
    void replaceValueList(const tezControllableAPI::ParameterValueList* old,
                          tezControllableAPI::ParameterValueList* replacement) override;

private:
    juce::ReferenceCountedObjectPtr<tezControllableAPI::ParameterType> type;
    tezControllableAPI::ValueConverter::Ptr converter;
    tezControllableAPI::ValueModifier::Ptr modifier;
    tezControllableAPI::ParameterValue::Ptr value;
    tezControllableAPI::ParameterValueList::Ptr valueList;
    tezControllableAPI::ParameterValue::Ptr defaultValue;
    tezControllableAPI::ParameterValue::Ptr minValue;
    tezControllableAPI::ParameterValue::Ptr maxValue;
    tezControllableAPI::ParameterValueList::Ptr choices;
};
}
