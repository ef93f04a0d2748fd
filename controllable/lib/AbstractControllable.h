#pragma once
#include "controllable/api/Controllable.h"
#include "controllable/api/Parameter.h"

namespace tezControllableLib
{
// Lookup and listing over getParameters(). Releasing a controllable whose
// parameters still have listeners takes the message-manager lock, so that no
// message-thread callback (nor the queue's timer) runs while the parameters
// go. A parameter with message-thread listeners held outside a controllable
// should be released on the message thread for the same reason.
// Owns its parameters (counted); the list is built before sharing.
class AbstractControllable : public virtual tezControllableAPI::Controllable
{
public:
    ~AbstractControllable() override;

    tezControllableAPI::Parameter* getParameter(const juce::String& name) override;
    juce::String getDebugInfo() override;

protected:
    // Releases the parameters last first; derived destructors that must
    // release earlier call this themselves.
    void releaseParameters();

    juce::ReferenceCountedArray<tezControllableAPI::Parameter> parameters;
};
}
