#pragma once
#include "controllable/api/ChangeListenerStrategy.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// A strategy serving one parameter, which owns it (the pointer is not counted).
class AbstractChangeListenerStrategy : public tezControllableAPI::ChangeListenerStrategy
{
public:
    explicit AbstractChangeListenerStrategy(tezControllableAPI::Parameter* owner) : parameter(owner) {}

protected:
    tezControllableAPI::Parameter* parameter;
};
}
