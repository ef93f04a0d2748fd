#pragma once
#include <juce_core/juce_core.h>

class AnalysisCore;

// The engines' messages as a user reads them: what went wrong and what still worked, each
// engine code kept at the end for bug reports.
namespace AnalysisMessages
{
// engineMessages: entries of the engine log ("LumoIf::Process() failed with error code 1. ").
// Each entry the core explains is replaced by its explanation; the others stand as they are.
juce::String readable(const AnalysisCore& core, const juce::String& engineMessages);
}
