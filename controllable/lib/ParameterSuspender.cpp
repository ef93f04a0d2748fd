#include "controllable/lib/ParameterSuspender.h"
#include "controllable/lib/PostponingChangeListenerStrategy.h"

namespace tezControllableLib
{
void ParameterSuspender::suspend(tezControllableAPI::Parameter* parameter)
{
    // A second suspension would record the postponing strategy as the one
    // to restore and leave the parameter silenced for good.
    if (parameter == nullptr || parameters.contains(parameter))
        return;
    parameters.add(parameter);
    previousStrategies.add(parameter->getUpdateStrategy());
    parameter->setUpdateStrategy(new PostponingChangeListenerStrategy(parameter));
}

void ParameterSuspender::suspendAll(tezControllableAPI::Controllable* controllable)
{
    if (controllable == nullptr)
        return;
    for (auto* parameter : controllable->getParameters())
        suspend(parameter);
}

void ParameterSuspender::resumeAll()
{
    for (int index = 0; index < parameters.size(); ++index)
        parameters.getUnchecked(index)->setUpdateStrategy(previousStrategies.getUnchecked(index));
    previousStrategies.clear();
    parameters.clear();
}
}
