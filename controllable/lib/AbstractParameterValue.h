#pragma once
#include "controllable/api/Parameter.h"
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/api/ValueConverter.h"
#include "controllable/api/ValueModifier.h"
#include <atomic>

namespace tezControllableLib
{
// State shared by every value kind: owner, role, undefined flag, choice index.
// A value starts undefined; the first successful set defines it.
class AbstractParameterValue : public virtual tezControllableAPI::ParameterValue
{
public:
    AbstractParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole valueRole)
        : parameter(owner), role(valueRole)
    {
    }

    bool isUndefined() const override { return undefined; }
    int getChoiceIndex() const override { return choiceIndex; }

    // Copies by the kind of this value's own parameter; other's choice index
    // first when the parameter has choices.
    int copyFrom(tezControllableAPI::ParameterValue* other) override
    {
        if (other == nullptr || parameter == nullptr)
            return 1;
        auto* type = parameter->getType();
        if (type == nullptr)
            return 1;
        if (auto* choices = parameter->getChoices(); choices != nullptr && choices->getSize() > 0)
            choiceIndex = other->getChoiceIndex();
        if (other->isUndefined())
        {
            setUndefined();
            return 0;
        }
        if (type->isFloat())
            return setFloat(other->getFloat());
        if (type->isString())
            return setString(other->getString());
        if (type->isInt())
            return setInt(other->getInt());
        if (type->isBool())
            return setBool(other->getBool());
        return 1;
    }

    int replaceWith(tezControllableAPI::ParameterValue* replacement) override
    {
        if (parameter != nullptr)
            parameter->replaceValue(this, replacement);
        return 0;
    }

    tezControllableAPI::Parameter* getParameter() const override { return parameter; }
    tezControllableAPI::ParameterValueRole getRole() const override { return role; }

    tezControllableAPI::ValueConverter* getConverter() const override
    {
        return parameter != nullptr ? parameter->getConverter() : nullptr;
    }

    tezControllableAPI::ValueModifier* getModifier() const override
    {
        return parameter != nullptr ? parameter->getModifier() : nullptr;
    }

protected:
    // Tells the owner's update strategy that the value changed.
    void notifyValueChanged();

    tezControllableAPI::Parameter* parameter;
    tezControllableAPI::ParameterValueRole role;
    // Atomic: any thread may set a value (see GenericParameterValue).
    std::atomic<bool> undefined { true };
    std::atomic<int> choiceIndex { 0 };
};
}
