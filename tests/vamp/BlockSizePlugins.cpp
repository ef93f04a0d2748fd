/*
 * Builds a Vamp plugin library of four analysis plugins that differ only in the block and step
 * sizes they ask the host for: 1/1, 1001/1001, 17389/17389, and a block of 4096 with a step of
 * 1500. The host enumerates them by index through vampGetPluginDescriptor.
 */
#include "vamp/AnalysisPlugin.h"

#include <vamp-sdk/PluginAdapter.h>

#include <string>

namespace
{
// The analysis plugin asking the host for other block and step sizes.
template <size_t Block, size_t Step>
class BlockSizePlugin : public AnalysisPlugin
{
public:
    explicit BlockSizePlugin(float rate) : AnalysisPlugin(rate) {}
    std::string getIdentifier() const override
    {
        // The identifier spells out both sizes, for example "block4096step1500", so each of the
        // four plugins has its own identifier.
        return "block" + std::to_string(Block) + "step" + std::to_string(Step);
    }
    size_t getPreferredBlockSize() const override { return Block; }
    size_t getPreferredStepSize() const override { return Step; }
};
}

extern "C" const VampPluginDescriptor* vampGetPluginDescriptor(unsigned int version, unsigned int index)
{
    // Hosts that report an API version below 1 get no plugins at all.
    if (version < 1)
        return nullptr;
    static Vamp::PluginAdapter<BlockSizePlugin<1, 1>> one;
    static Vamp::PluginAdapter<BlockSizePlugin<1001, 1001>> odd;
    static Vamp::PluginAdapter<BlockSizePlugin<17389, 17389>> large;
    static Vamp::PluginAdapter<BlockSizePlugin<4096, 1500>> overlapping;
    switch (index)
    {
        case 0: return one.getDescriptor();
        case 1: return odd.getDescriptor();
        case 2: return large.getDescriptor();
        case 3: return overlapping.getDescriptor();
        default: return nullptr;
    }
}
