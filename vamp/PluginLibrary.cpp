#include "vamp/AnalysisPlugin.h"

#include <vamp-sdk/PluginAdapter.h>

// The library's one exported symbol: hosts ask it for each plugin by index.
extern "C" const VampPluginDescriptor* vampGetPluginDescriptor(unsigned int version, unsigned int index)
{
    if (version < 1)
        return nullptr;
    static Vamp::PluginAdapter<AnalysisPlugin> analysisAdapter;
    switch (index)
    {
        case 0: return analysisAdapter.getDescriptor();
        default: return nullptr;
    }
}
