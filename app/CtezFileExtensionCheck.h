#pragma once
#include <juce_core/juce_core.h>

// Which files the program offers and accepts: by extension only, ignoring case.
class CtezFileExtensionCheck
{
public:
    // ".wav", ".aiff", ".aif", ".mp3", in that order.
    static juce::StringArray GetWildcardList();
    // True when the file's extension is one of GetWildcardList(); false without extension.
    static bool IsFileValid(const juce::File& file);
};
