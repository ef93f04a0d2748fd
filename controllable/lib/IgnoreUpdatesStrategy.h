/*
 * Plugs into the change-listener strategy hook with an empty onValueChanged, so no
 * informChangeListeners call follows.
 */
#pragma once
#include "controllable/lib/AbstractChangeListenerStrategy.h"

namespace tezControllableLib
{
// Changes are never announced.
class IgnoreUpdatesStrategy : public AbstractChangeListenerStrategy
{
public:
    using AbstractChangeListenerStrategy::AbstractChangeListenerStrategy;
    void onValueChanged() override {}
};
}
