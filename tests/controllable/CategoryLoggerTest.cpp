/*
 * Tests CategoryLogger by installing CapturingLogger as the current juce::Logger and checking the
 * captured lines. Each line holds the category, a five-character level name and the message,
 * separated by tabs. Only levels at or above the threshold are written.
 */
#include "controllable/lib/CategoryLogger.h"

#include <gtest/gtest.h>

using tezControllableLib::CategoryLogger;

namespace
{
// Collects the lines handed to juce::Logger while it is installed.
struct CapturingLogger : juce::Logger
{
    // Installs itself on construction and uninstalls on destruction, so each test creates it
    // before logging and keeps it alive until its checks are done.
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;
};

// Writes one message per level, lowest first, so the line count and the first captured line reveal
// the threshold.
void writeAllLevels(CategoryLogger& logger)
{
    logger.trace("t");
    logger.debug("d");
    logger.info("i");
    logger.warn("w");
    logger.error("e");
}
}

TEST(CategoryLogger, NewLoggerWritesInfoAndAbove)
{
    CapturingLogger capture;
    // A new logger's threshold is INFO, so trace and debug are dropped.
    CategoryLogger logger("net");
    writeAllLevels(logger);
    ASSERT_EQ(capture.lines.size(), 3);
    EXPECT_EQ(capture.lines[0], "net\tINFO \ti");
    EXPECT_EQ(capture.lines[1], "net\tWARN \tw");
    EXPECT_EQ(capture.lines[2], "net\tERROR\te");
    EXPECT_FALSE(logger.isDebugEnabled());
    EXPECT_TRUE(logger.isInfoEnabled());
}

TEST(CategoryLogger, ThresholdDecidesWhichLevelsWrite)
{
    struct Case
    {
        CategoryLogger::LogLevel threshold;
        int expectedLines;
    };
    for (auto [threshold, expectedLines] :
         { Case { CategoryLogger::TRACE_LEVEL, 5 }, Case { CategoryLogger::DEBUG_LEVEL, 4 },
           Case { CategoryLogger::WARN_LEVEL, 2 }, Case { CategoryLogger::ERROR_LEVEL, 1 } })
    {
        CapturingLogger capture;
        CategoryLogger logger("c");
        logger.setLogLevel(threshold);
        writeAllLevels(logger);
        EXPECT_EQ(capture.lines.size(), expectedLines) << "threshold " << threshold;
        // The first line's level field must be the threshold's own name; indexing with threshold -
        // 1 takes the level values as 1 for TRACE through 5 for ERROR.
        EXPECT_EQ(capture.lines[0].fromFirstOccurrenceOf("\t", false, false).upToFirstOccurrenceOf("\t", false, false),
                  juce::String(juce::StringArray { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR" }[threshold - 1]));
    }
}

TEST(CategoryLogger, WriteLogEntryIgnoresThresholdAndUnknownLevelsKeepBothTabs)
{
    CapturingLogger capture;
    CategoryLogger logger("x");
    logger.setLogLevel(CategoryLogger::ERROR_LEVEL);
    // writeLogEntry writes even below the ERROR threshold, and a level value with no name leaves
    // the name field empty between the two tabs.
    logger.writeLogEntry(CategoryLogger::TRACE_LEVEL, "forced");
    logger.writeLogEntry((CategoryLogger::LogLevel) 9, "odd");
    ASSERT_EQ(capture.lines.size(), 2);
    EXPECT_EQ(capture.lines[0], "x\tTRACE\tforced");
    EXPECT_EQ(capture.lines[1], "x\t\todd");
}
