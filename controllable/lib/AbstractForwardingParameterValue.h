#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/lib/GenericParameterValue.h"

namespace tezControllableLib
{
// A value of one parameter (a view or decorator) that reads and writes a
// value of another parameter, converted to its own kind T. It keeps a local
// copy of the target's number, refreshed on every read and whenever the
// target's parameter reports a change (on the message thread).
template <typename T, typename ValueBase>
class AbstractForwardingParameterValue : public ValueBase, public tezControllableAPI::ParameterChangeListener
{
public:
    AbstractForwardingParameterValue(tezControllableAPI::Parameter* owner,
                                     tezControllableAPI::ParameterValue* targetValue)
        : ValueBase(owner, targetValue != nullptr ? targetValue->getRole() : tezControllableAPI::NO_ROLE),
          target(targetValue), observedParameter(targetValue != nullptr ? targetValue->getParameter() : nullptr)
    {
        if (observedParameter != nullptr)
            observedParameter->addChangeListener(this, false);
    }

    ~AbstractForwardingParameterValue() override
    {
        if (observedParameter != nullptr)
            observedParameter->removeChangeListener(this, false);
    }

    tezControllableAPI::ParameterValue* getTarget() const { return target.get(); }

    bool isUndefined() const override { return target == nullptr || target->isUndefined(); }

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr changed) override
    {
        if (changed == nullptr || changed.get() != observedParameter.get())
            return;
        if (updateRawWithTarget(true) || isInformOnEveryChange())
            if (auto* owner = this->getParameter())
                owner->informChangeListeners(false, false);
    }

    // Copies the target's number into the local copy; answers whether it
    // differed. An undefined target makes this undefined, announcing it only
    // on the transition (a listener reading the value would otherwise be
    // called again by its own read, without end).
    virtual bool updateRawWithTarget(bool)
    {
        if (target == nullptr)
            return false;
        if (target->isUndefined())
        {
            if (! this->undefined)
                this->setUndefined();
            return false;
        }
        const T current = getTargetValue();
        const T local = this->getRawValue();
        if (GenericParameterValue<T>::differs(current, local) || this->undefined)
        {
            const bool changed = GenericParameterValue<T>::differs(current, local);
            this->setRawValue(current);
            return changed;
        }
        return false;
    }

    T getGeneric() override
    {
        updateRawWithTarget(true);
        const T local = this->getRawValue();
        if (auto* modifier = this->getApplicableModifier())
        {
            T out = local;
            modifier->modifyOnGet(this, local, &out);
            return out;
        }
        return local;
    }

    int validateSetAndInform(const T& value) override
    {
        T out {};
        const int code = this->modifyAndValidate(value, &out);
        if (code != 0)
            return code;
        const int targetCode = setTargetValue(out);
        updateRawWithTarget(false);
        return targetCode;
    }

    virtual T getTargetValue()
    {
        if (target == nullptr)
            return T {};
        if constexpr (std::is_same_v<T, double>)
            return target->getFloat();
        else if constexpr (std::is_same_v<T, int>)
            return target->getInt();
        else if constexpr (std::is_same_v<T, bool>)
            return target->getBool();
        else
            return target->getString();
    }

    virtual int setTargetValue(const T& value)
    {
        if (target == nullptr)
            return 1;
        if constexpr (std::is_same_v<T, double>)
            return target->setFloat(value);
        else if constexpr (std::is_same_v<T, int>)
            return target->setInt(value);
        else if constexpr (std::is_same_v<T, bool>)
            return target->setBool(value);
        else
            return target->setString(value);
    }

    virtual bool isInformOnEveryChange()
    {
        auto* modifier = this->getModifier();
        return modifier != nullptr && ! modifier->isApplicableForMinAndMaxValue();
    }

private:
    tezControllableAPI::ParameterValue::Ptr target;
    // Counted so that unregistering never touches a parameter that has gone.
    tezControllableAPI::Parameter::Ptr observedParameter;
};
}
