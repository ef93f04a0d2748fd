/*
 * Accepts a file when its extension matches a listed one, ignoring case; the same list builds the
 * open dialog's patterns.
 */
#include "app/CtezFileExtensionCheck.h"

juce::StringArray CtezFileExtensionCheck::GetWildcardList()
{
    return { ".wav", ".aiff", ".aif", ".mp3" };
}

bool CtezFileExtensionCheck::IsFileValid(const juce::File& file)
{
    const auto extension = file.getFileExtension();
    for (const auto& accepted : GetWildcardList())
        if (extension.equalsIgnoreCase(accepted))
            return true;
    return false;
}
