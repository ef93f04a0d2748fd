/*
 * Collects changes silently: onValueChanged only sets a flag. If the flag was set, the destructor
 * sends one informChangeListeners(false, false).
 */
#pragma once
#include "controllable/lib/AbstractChangeListenerStrategy.h"

namespace tezControllableLib
{
// Remembers that something changed and announces it once when released.
class PostponingChangeListenerStrategy : public tezControllableAPI::ChangeListenerStrategy
{
public:
    explicit PostponingChangeListenerStrategy(tezControllableAPI::Parameter* owner) : parameter(owner) {}

    ~PostponingChangeListenerStrategy() override
    {
        if (changed && parameter != nullptr)
            parameter->informChangeListeners(false, false);
        // Dropping the counted reference here releases the parameter only after the pending
        // announcement has gone out.
        parameter = nullptr;
    }

    void onValueChanged() override { changed = true; }
    bool hasChanged() const { return changed; }

private:
    tezControllableAPI::Parameter::Ptr parameter;
    bool changed = false;
};
}
