#pragma once
#include "controllable/lib/AbstractChangeListenerStrategy.h"

namespace tezControllableLib
{
// Every change is announced at once: the default of every parameter.
class InformOnChangeStrategy : public AbstractChangeListenerStrategy
{
public:
    using AbstractChangeListenerStrategy::AbstractChangeListenerStrategy;

    void onValueChanged() override
    {
        if (parameter != nullptr)
            parameter->informChangeListeners(false, false);
    }
};
}
