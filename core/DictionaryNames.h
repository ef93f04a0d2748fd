#pragma once
#include "core/DecodeSettings.h"

#include <string>
#include <vector>

// The names users type for the chord dictionaries, shared by every front end so the
// command line, the Python module and the plugins accept the same words.
namespace DictionaryNames
{
// Sets the dictionary of settings from its name; false (settings unchanged) for an unknown name.
bool apply(const std::string& name, DecodeSettings& settings);
// The name of the dictionary settings decode with.
std::string nameOf(const DecodeSettings& settings);
// Every accepted name, in the order they are offered: "majmin, extended or inversions".
std::string choices();
// The same names as a list, for front ends that offer a choice.
std::vector<std::string> names();
}
