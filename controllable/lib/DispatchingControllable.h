#pragma once
#include "controllable/api/ParameterDef.h"
#include "controllable/lib/AbstractControllable.h"
#include "controllable/lib/ForwardingStrategy.h"
#include "controllable/lib/TargetProvider.h"

namespace tezControllableLib
{
// Its own parameters first, then decorators for the parameters of the
// provider's targets, built by the strategy on the first call that finds
// something to forward and kept from then on (not rebuilt when targets change).
class DispatchingControllable : public AbstractControllable
{
public:
    DispatchingControllable() = default;
    explicit DispatchingControllable(ForwardingStrategy* strategy) : forwardingStrategy(strategy) {}
    DispatchingControllable(TargetProvider* provider, ForwardingStrategy* strategy)
        : forwardingStrategy(strategy), targetProvider(provider)
    {
    }
    ~DispatchingControllable() override;

    juce::ReferenceCountedArray<tezControllableAPI::Parameter>& getParameters() override;

    void setForwardingStrategy(ForwardingStrategy* strategy) { forwardingStrategy = strategy; }
    ForwardingStrategy* getForwardingStrategy() const { return forwardingStrategy.get(); }

    // An owned provider is released when replaced and when this goes.
    void setTargetProvider(TargetProvider* provider, bool takeOwnership);
    TargetProvider* getTargetProvider() const { return targetProvider; }

    virtual tezControllableAPI::ParameterDef* addParameter(tezControllableAPI::ParameterDef* parameter,
                                                           bool isTransient);

private:
    void releaseOwnedProvider();

    ForwardingStrategy::Ptr forwardingStrategy;
    TargetProvider* targetProvider = nullptr;
    bool ownsTargetProvider = false;
    int ownParameterCount = 0;
};
}
