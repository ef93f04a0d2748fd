/*
 * Provides a category-tagged logger that filters entries by severity. The five level methods go
 * through writeIfEnabled, which compares the level against a threshold and hands accepted entries
 * to writeLogEntry.
 */
#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableLib
{
// A levelled logger for one category. Accepted entries go, one line each, to
// juce::Logger::writeToLog as "category<TAB>LEVEL<TAB>message".
class CategoryLogger
{
public:
    // Ordered by severity, so filtering is a plain >= comparison. Values start at 1, and
    // writeLogEntry indexes its word table by level minus TRACE_LEVEL.
    enum LogLevel
    {
        TRACE_LEVEL = 1,
        DEBUG_LEVEL = 2,
        INFO_LEVEL = 3,
        WARN_LEVEL = 4,
        ERROR_LEVEL = 5
    };

    explicit CategoryLogger(const juce::String& loggerCategory) : category(loggerCategory) {}
    virtual ~CategoryLogger() = default;

    // Entries below the threshold are dropped; INFO_LEVEL after construction.
    void setLogLevel(LogLevel level) { threshold = level; }
    // For example, with threshold WARN_LEVEL, warn and error entries pass and info entries are
    // dropped.
    bool isLogLevelEnabled(LogLevel level) const { return level >= threshold; }

    // Each test is the same comparison seen from the threshold side, so it can guard the building
    // of a costly message.
    bool isTraceEnabled() const { return threshold <= TRACE_LEVEL; }
    bool isDebugEnabled() const { return threshold <= DEBUG_LEVEL; }
    bool isInfoEnabled() const { return threshold <= INFO_LEVEL; }
    bool isWarnEnabled() const { return threshold <= WARN_LEVEL; }
    bool isErrorEnabled() const { return threshold <= ERROR_LEVEL; }

    void trace(const juce::String& message) { writeIfEnabled(TRACE_LEVEL, message); }
    void debug(const juce::String& message) { writeIfEnabled(DEBUG_LEVEL, message); }
    void info(const juce::String& message) { writeIfEnabled(INFO_LEVEL, message); }
    void warn(const juce::String& message) { writeIfEnabled(WARN_LEVEL, message); }
    void error(const juce::String& message) { writeIfEnabled(ERROR_LEVEL, message); }

    // Writes regardless of the threshold.
    void writeLogEntry(LogLevel level, const juce::String& message);

private:
    void writeIfEnabled(LogLevel level, const juce::String& message)
    {
        if (isLogLevelEnabled(level))
            writeLogEntry(level, message);
    }

    juce::String category;
    int threshold = INFO_LEVEL;
};
}
