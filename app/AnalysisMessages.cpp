#include "app/AnalysisMessages.h"

#include "core/AnalysisCore.h"

juce::String AnalysisMessages::readable(const AnalysisCore& core, const juce::String& engineMessages)
{
    // The core's warnings are joined with "; ", and each names its engine call in brackets.
    juce::StringArray explanations;
    explanations.addTokens(juce::String(core.warnings()), ";", "");
    explanations.add(juce::String(core.errorMessage()));
    explanations.trim();
    explanations.removeEmptyStrings();

    juce::StringArray entries;
    entries.addTokens(engineMessages, ".", "");
    entries.trim();
    entries.removeEmptyStrings();

    juce::StringArray lines;
    for (const auto& entry : entries)
    {
        juce::String line = entry + ".";
        for (const auto& explanation : explanations)
            if (explanation.contains("(" + entry + ")"))
                line = explanation;
        lines.addIfNotAlreadyThere(line);
    }
    return lines.joinIntoString("\n");
}
