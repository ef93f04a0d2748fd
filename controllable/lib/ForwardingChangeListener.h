/*
 * Registers with the observed parameter in the constructor and unregisters in the destructor,
 * holding it by counted pointer but keeping only a raw pointer to the informed one. Each callback
 * can first refresh the informed parameter's choice state: it calls getNearestChoice on its value
 * and updateChoiceIndex on every value in its list. It then calls the virtual inform, which
 * subclasses may override.
 */
#pragma once
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"

namespace tezControllableLib
{
// Re-announces changes of one parameter as changes of another, on the
// message thread; optionally refreshes the other's choice indexes first.
class ForwardingChangeListener : public tezControllableAPI::ParameterChangeListener
{
public:
    ForwardingChangeListener(tezControllableAPI::Parameter* observedParameter,
                             tezControllableAPI::Parameter* informedParameter, bool refreshChoiceIndexes)
        : observed(observedParameter), informed(informedParameter), refreshChoices(refreshChoiceIndexes)
    {
        if (observed != nullptr)
            observed->addChangeListener(this, false);
    }

    ~ForwardingChangeListener() override
    {
        if (observed != nullptr)
            observed->removeChangeListener(this, false);
    }

    void changeListenerCallback(tezControllableAPI::Parameter::Ptr) override
    {
        if (informed == nullptr)
            return;
        if (refreshChoices)
        {
            // The returned choice is discarded.
            if (auto* value = informed->getValue())
                value->getNearestChoice();
            if (auto* list = informed->getValueList())
                for (auto* listValue : list->asArray())
                    listValue->updateChoiceIndex();
        }
        inform();
    }

    void detach() {}

protected:
    // changeListenerCallback calls this only when informed is non-null.
    virtual void inform() { informed->informChangeListeners(false, false); }

    tezControllableAPI::Parameter::Ptr observed;
    tezControllableAPI::Parameter* informed;
    bool refreshChoices;
};
}
