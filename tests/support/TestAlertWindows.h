#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace TestAlertWindows
{
// The alert windows on screen (progress, errors), for tests that read or press them.
inline std::vector<juce::AlertWindow*> visible()
{
    std::vector<juce::AlertWindow*> alerts;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            if (alert->isVisible())
                alerts.push_back(alert);
    return alerts;
}
}
