/*
 * Counts once, at construction, how many distinct inputs share each lower-cased base name. fileFor
 * can then choose between the plain name and the hashed one without seeing the other inputs.
 */
#include "output/OutputNames.h"

#include <set>

OutputNames::OutputNames(const juce::StringArray& allInputs, juce::File outputDirectory, juce::String outputExtension)
    : directory(std::move(outputDirectory)), extension(std::move(outputExtension))
{
    // Inputs are told apart by absolute path, so the same file listed twice counts once and keeps
    // its plain name.
    std::set<juce::String> distinctInputs;
    for (const auto& input : allInputs)
        if (distinctInputs.insert(absolute(input).getFullPathName()).second)
            ++inputsPerName[baseNameOf(input).toLowerCase()];
}

juce::File OutputNames::fileFor(const juce::String& input) const
{
    const auto baseName = baseNameOf(input);
    const auto found = inputsPerName.find(baseName.toLowerCase());
    // An input missing from the constructor's list, or one whose name is its own, gets NAME.EXT.
    if (found == inputsPerName.end() || found->second < 2)
        return directory.getChildFile(baseName + extension);

    // FNV-1a over the full path: stable from run to run and machine to machine.
    juce::uint32 hash = 2166136261u;
    const auto path = absolute(input).getFullPathName();
    for (auto* byte = path.toRawUTF8(); *byte != 0; ++byte)
    {
        hash ^= (juce::uint8) *byte;
        hash *= 16777619u;
    }
    // The 32-bit hash is printed as eight hex digits, padded with zeros.
    return directory.getChildFile(baseName + "-" + juce::String::toHexString((int) hash).paddedLeft('0', 8)
                                  + extension);
}

juce::File OutputNames::absolute(const juce::String& input)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(input);
}

juce::String OutputNames::baseNameOf(const juce::String& input)
{
    if (input == "-") // a WAV stream on standard input
        return "stdin";
    return absolute(input).getFileNameWithoutExtension();
}
