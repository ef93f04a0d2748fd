#include "core/DictionaryNames.h"

namespace DictionaryNames
{
bool apply(const std::string& name, DecodeSettings& settings)
{
    if (name == "majmin")
        settings.extendedDictionary = false;
    else if (name == "extended")
        settings.extendedDictionary = true;
    else
        return false;
    return true;
}

std::string nameOf(const DecodeSettings& settings)
{
    return settings.extendedDictionary ? "extended" : "majmin";
}

std::string choices()
{
    return "majmin or extended";
}

std::vector<std::string> names()
{
    return { "majmin", "extended" };
}
}
