/*
 * Maps the three dictionary names to and from the two DecodeSettings flags, extendedDictionary and
 * withInversions; apply(), nameOf(), choices() and names() must all list the same three words.
 */
#include "core/DictionaryNames.h"

namespace DictionaryNames
{
bool apply(const std::string& name, DecodeSettings& settings)
{
    if (name == "majmin")
        settings.extendedDictionary = false;
    else if (name == "extended")
        settings.extendedDictionary = true;
    else if (name == "inversions")
        settings.extendedDictionary = true;
    else
        return false;
    // Only "inversions" sets the flag, so "majmin" and "extended" both clear an inversions choice
    // made earlier.
    settings.withInversions = name == "inversions";
    return true;
}

std::string nameOf(const DecodeSettings& settings)
{
    if (! settings.extendedDictionary)
        return "majmin";
    return settings.withInversions ? "inversions" : "extended";
}

std::string choices()
{
    return "majmin, extended or inversions";
}

std::vector<std::string> names()
{
    return { "majmin", "extended", "inversions" };
}
}
