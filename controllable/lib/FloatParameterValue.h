#pragma once
#include "controllable/lib/ConvertingParameterValue.h"

namespace tezControllableLib
{
// A value whose native kind is double.
class FloatParameterValue : public ConvertingParameterValue<double>
{
public:
    FloatParameterValue(tezControllableAPI::Parameter* owner, tezControllableAPI::ParameterValueRole valueRole)
        : ConvertingParameterValue<double>(owner, valueRole)
    {
    }

    // The defined choice closest to this value (the first of equal distances),
    // null without choices. Resets the cached choice index.
    tezControllableAPI::ParameterValue::Ptr getNearestChoice() override
    {
        choiceIndex = -1;
        if (parameter == nullptr || parameter->getChoices() == nullptr)
            return nullptr;
        auto* choices = parameter->getChoices();
        tezControllableAPI::ParameterValue::Ptr nearest;
        double nearestDistance = std::numeric_limits<double>::max();
        const double value = getFloat();
        for (int index = 0; index < choices->getSize(); ++index)
        {
            auto choice = choices->getValue(index);
            if (choice == nullptr || choice->isUndefined())
                continue;
            const double distance = std::abs(choice->getFloat() - value);
            if (distance < nearestDistance)
            {
                nearestDistance = distance;
                nearest = choice;
            }
        }
        return nearest;
    }
};
}
