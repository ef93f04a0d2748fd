/*
 * Every read goes to the target list, which is held by counted pointer, and gives size 0, null or
 * an empty array while there is no target. A ForwardingChangeListener created in the constructor
 * re-announces changes of the target's parameter as changes of the owner. Whole-list writes still
 * get through: replaceWith hands the swap to the owning parameter, and copyFrom writes into the
 * target.
 */
#pragma once
#include "controllable/api/ParameterValueList.h"
#include "controllable/lib/ForwardingChangeListener.h"
#include <memory>

namespace tezControllableLib
{
// A read-through view of another parameter's list: it can be read and copied
// into, but not edited element by element (those calls return -1 or null).
class ForwardingValueList : public tezControllableAPI::ParameterValueList
{
public:
    using ParameterValue = tezControllableAPI::ParameterValue;

    ForwardingValueList(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole listRole,
                        tezControllableAPI::ParameterValueList* targetList)
        : parameter(owner), role(listRole), target(targetList)
    {
        // No listener is created when the target list has no parameter, and then the target's
        // changes are not re-announced.
        if (target != nullptr && target->getParameter() != nullptr)
            listener = std::make_unique<ForwardingChangeListener>(target->getParameter(), owner, false);
    }

    tezControllableAPI::Parameter* getParameter() const override { return parameter; }
    tezControllableAPI::ParameterValueRole getRole() const override { return role; }
    int getSize() const override { return target != nullptr ? target->getSize() : 0; }
    ParameterValue::Ptr getValue(int index) override { return target != nullptr ? target->getValue(index) : nullptr; }
    // Element edits are refused with -1 or null and never reach the target.
    int setValue(int, ParameterValue*) override { return -1; }
    ParameterValue* addValue() override { return nullptr; }
    ParameterValue* addValue(ParameterValue*) override { return nullptr; }
    int addFloat(double) override { return -1; }
    int addString(juce::String) override { return -1; }
    int addInt(int) override { return -1; }
    int addBool(bool) override { return -1; }
    int removeValue(int) override { return -1; }
    int removeValue(ParameterValue*) override { return -1; }
    void removeAllValues() override {}

    const juce::ReferenceCountedArray<ParameterValue>& asArray() const override
    {
        // A function-local static, so the reference returned while there is no target stays valid.
        static const juce::ReferenceCountedArray<ParameterValue> empty;
        return target != nullptr ? target->asArray() : empty;
    }

    int replaceWith(tezControllableAPI::ParameterValueList* replacement) override
    {
        if (parameter != nullptr)
            parameter->replaceValueList(this, replacement);
        // Reports 0 whether or not there was an owner to do the replacement.
        return 0;
    }

    int copyFrom(tezControllableAPI::ParameterValueList* other) override
    {
        // Returns 1 without a target, otherwise the target's own result.
        return target != nullptr ? target->copyFrom(other) : 1;
    }

private:
    tezControllableAPI::Parameter* parameter;
    tezControllableAPI::ParameterValueRole role;
    tezControllableAPI::ParameterValueList::Ptr target;
    // Owned here, so the registration on the target's parameter ends when this list is destroyed.
    std::unique_ptr<ForwardingChangeListener> listener;
};
}
