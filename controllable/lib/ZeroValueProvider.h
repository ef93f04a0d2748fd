/*
 * An int value source pinned at zero: every read writes 0 and succeeds, and every write is
 * rejected with 1.
 */
#pragma once
#include "controllable/lib/DynamicValueProvider.h"

namespace tezControllableLib
{
// Always reads 0 and refuses every write.
class ZeroValueProvider : public DynamicValueProvider<int>
{
public:
    int getValue(const tezControllableAPI::ParameterValue*, int* out) override
    {
        *out = 0;
        return 0;
    }

    int setValue(const tezControllableAPI::ParameterValue*, int) override { return 1; }
};
}
