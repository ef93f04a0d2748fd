/*
 * Gives a parameter its own name and listeners while everything value-related comes from whatever
 * getTarget() returns at the moment of each call, so the target may change between calls. Every
 * getter goes through call(), which yields null when there is no target. Choices are the one
 * exception: choices set locally take precedence over the target's. The setters for converter,
 * modifier, values and value lists are empty, so changes have to be made on the target itself.
 */
#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/lib/AbstractParameter.h"

namespace tezControllableLib
{
// A parameter with its own name and listeners whose values, type, converter
// and modifier are those of a target parameter. Own choices, when set,
// replace the target's. Setting converter, modifier or values does nothing.
class AbstractDelegatingParameter : public AbstractParameter, public tezControllableAPI::ParameterChangeListener
{
public:
    using AbstractParameter::AbstractParameter;

    virtual tezControllableAPI::Parameter* getTarget() = 0;

    // Without a target the parameter counts as not transient.
    bool isTransient() override
    {
        auto* target = getTarget();
        return target != nullptr && target->isTransient();
    }

    tezControllableAPI::ParameterType* getType() override
    {
        return call([](auto* t) { return t->getType(); });
    }
    tezControllableAPI::ValueConverter* getConverter() override
    {
        return call([](auto* t) { return t->getConverter(); });
    }
    tezControllableAPI::ValueModifier* getModifier() override
    {
        return call([](auto* t) { return t->getModifier(); });
    }
    tezControllableAPI::ParameterValue* getValue() override
    {
        return call([](auto* t) { return t->getValue(); });
    }
    tezControllableAPI::ParameterValueList* getValueList() override
    {
        return call([](auto* t) { return t->getValueList(); });
    }
    tezControllableAPI::ParameterValue* getDefaultValue() override
    {
        return call([](auto* t) { return t->getDefaultValue(); });
    }
    tezControllableAPI::ParameterValue* getMinValue() override
    {
        return call([](auto* t) { return t->getMinValue(); });
    }
    tezControllableAPI::ParameterValue* getMaxValue() override
    {
        return call([](auto* t) { return t->getMaxValue(); });
    }

    // Own choices are held by a counted pointer until replaced. Calling setChoices(nullptr) makes
    // this fall back to the target's choices.
    tezControllableAPI::ParameterValueList* getChoices() override
    {
        if (ownChoices != nullptr)
            return ownChoices.get();
        return call([](auto* t) { return t->getChoices(); });
    }

    void setChoices(tezControllableAPI::ParameterValueList* choices) { ownChoices = choices; }

    // These calls leave both this parameter and its target unchanged.
    void setConverter(tezControllableAPI::ValueConverter*) override {}
    void setModifier(tezControllableAPI::ValueModifier*) override {}
    void replaceValue(const tezControllableAPI::ParameterValue*, tezControllableAPI::ParameterValue*) override {}
    void replaceValueList(const tezControllableAPI::ParameterValueList*,
                          tezControllableAPI::ParameterValueList*) override
    {
    }

protected:
    // The return type is whatever the getter yields for a Parameter*, so one helper serves every
    // pointer kind. The nullptr branch converts to that type, e.g. a null ParameterValue* when
    // there is no target.
    template <typename Getter>
    auto call(Getter getter) -> decltype(getter((tezControllableAPI::Parameter*) nullptr))
    {
        auto* target = getTarget();
        return target != nullptr ? getter(target) : nullptr;
    }

    tezControllableAPI::ParameterValueList::Ptr ownChoices;
};
}
