/*
 * Maps a value to its choice's index spread over 0..1, and back again. The min and max it is given
 * are used only as a fallback.
 */
#include "controllable/lib/ChoiceAutomationNormalizer.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"
#include <cmath>

namespace tezControllableLib
{
int ChoiceAutomationNormalizer::getNumChoices() const
{
    auto* choices = parameter != nullptr ? parameter->getChoices() : nullptr;
    return choices != nullptr ? choices->getSize() : 0;
}

// Linear scan in list order: a match within 1e-5 wins at once; otherwise the last listed choice
// below the value is kept. With choices 0, 10, 20, a value of 15 gives index 1.
int ChoiceAutomationNormalizer::findChoiceIndex(double value) const
{
    const int numChoices = getNumChoices();
    auto* choices = parameter != nullptr ? parameter->getChoices() : nullptr;
    int lastBelow = -1;
    for (int index = 0; index < numChoices; ++index)
    {
        auto choice = choices->getValue(index);
        // Null entries are skipped and never match.
        if (choice == nullptr)
            continue;
        const double choiceValue = choice->getFloat();
        if (std::abs(choiceValue - value) <= 1e-5)
            return index;
        if (choiceValue < value)
            lastBelow = index;
    }
    return lastBelow;
}

float ChoiceAutomationNormalizer::normalizeValue(const double& value, const double&, double)
{
    // One choice (or none) has no spread: 0 instead of a division by zero.
    const int numChoices = getNumChoices();
    if (numChoices < 2)
        return 0.0f;
    // For example, with 3 choices, index 1 gives 0.5 and index 2 gives 1.0.
    return (float) ((double) findChoiceIndex(value) / (double) (numChoices - 1));
}

double ChoiceAutomationNormalizer::denormalizeValue(const float& normalized, const double& min, double)
{
    const int numChoices = getNumChoices();
    if (numChoices == 0)
        return min;
    // Scales back to an index, rounds to nearest and clamps. For example, 0.7 with 3 choices gives
    // 1.4, which becomes index 1. A null entry falls back to min.
    const int index = juce::jlimit(0, numChoices - 1, (int) std::nearbyint((numChoices - 1) * (double) normalized));
    auto choice = parameter->getChoices()->getValue(index);
    return choice != nullptr ? choice->getFloat() : min;
}
}
