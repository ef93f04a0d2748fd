#include "controllable/lib/CategoryLogger.h"

namespace tezControllableLib
{
void CategoryLogger::writeLogEntry(LogLevel level, const juce::String& message)
{
    // Level words are all five characters wide, so messages line up.
    static const char* const levelWords[] = { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR" };
    const juce::String levelWord = level >= TRACE_LEVEL && level <= ERROR_LEVEL ? levelWords[level - TRACE_LEVEL] : "";
    juce::Logger::writeToLog(category + "\t" + levelWord + "\t" + message);
}
}
