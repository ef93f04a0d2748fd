#include "app/AnalysisMessages.h"

#include "core/AnalysisCore.h"

juce::String AnalysisMessages::readable(const AnalysisCore& core, const juce::String& engineMessages)
{
    juce::StringArray entries;
    entries.addTokens(engineMessages, ".", "");
    entries.trim();
    entries.removeEmptyStrings();

    juce::StringArray lines;
    for (const auto& entry : entries)
    {
        // The core's sentence for the entry ends in the entry's error code.
        const auto explanation = core.explanationOf(entry.toStdString());
        lines.addIfNotAlreadyThere(explanation.empty() ? entry + "." : juce::String(explanation));
    }
    return lines.joinIntoString("\n");
}
