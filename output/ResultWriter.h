#pragma once
#include "output/OutputFormat.h"

#include <juce_core/juce_core.h>

struct ChordAnalysis;

// Formats one analysis as MIREX .lab, JSON, CSV, one JSON line or a chord chart. `file`
// is the input as the user named it: JSON reports it, the charts take their title from it.
class ResultWriter
{
public:
    static juce::String format(const ChordAnalysis& analysis, const juce::String& file, OutputFormat format);

    // "start<TAB>end<TAB>label" per chord, seconds with 6 decimals.
    static juce::String toLab(const ChordAnalysis& analysis);
    // Pretty JSON, or one line when compact.
    static juce::String toJson(const ChordAnalysis& analysis, const juce::String& file, bool compact);
    // Header start,end,label,probability, then one row per chord.
    static juce::String toCsv(const ChordAnalysis& analysis);
};
