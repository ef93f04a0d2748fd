#pragma once

namespace tezControllableHandle
{
// Root of the typed wrappers around parameter values.
class ValueWrapper
{
public:
    virtual ~ValueWrapper() = default;
};
}
