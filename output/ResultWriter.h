#pragma once
#include "output/AnalysisResult.h"
#include "output/OutputFormat.h"

// Formats one result as MIREX .lab, JSON, CSV or one JSON line.
class ResultWriter
{
public:
    static juce::String format(const AnalysisResult& result, OutputFormat format);

    // "start<TAB>end<TAB>label" per chord, seconds with 6 decimals.
    static juce::String toLab(const AnalysisResult& result);
    // Pretty JSON, or one line when compact.
    static juce::String toJson(const AnalysisResult& result, bool compact);
    // Header start,end,label,probability, then one row per chord.
    static juce::String toCsv(const AnalysisResult& result);
};
