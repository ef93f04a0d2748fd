#pragma once
#include "controllable/api/Parameter.h"
#include <juce_events/juce_events.h>

namespace tezControllableAPI
{
// Posted to a listener list to deliver a change on the message thread.
class ParameterChangeMessage : public juce::Message
{
public:
    explicit ParameterChangeMessage(Parameter* changedParameter) : parameter(changedParameter) {}

    Parameter* parameter; // not counted: the list's owner keeps it alive
};
}
