/*
 * Forwards a value change to the owning parameter's update strategy; does nothing without an owner
 * or a strategy.
 */
#include "controllable/lib/AbstractParameterValue.h"
#include "controllable/api/ChangeListenerStrategy.h"

namespace tezControllableLib
{
void AbstractParameterValue::notifyValueChanged()
{
    if (parameter == nullptr)
        return;
    if (auto* strategy = parameter->getUpdateStrategy())
        strategy->onValueChanged();
}
}
