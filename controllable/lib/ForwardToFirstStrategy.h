#pragma once
#include "controllable/lib/AbstractForwardingStrategy.h"

namespace tezControllableLib
{
// A name found in several targets is served by the first of them.
class ForwardToFirstStrategy : public AbstractForwardingStrategy
{
public:
    int decideActionFor(juce::String) override { return forwardToFirst; }
};
}
