/*
 * Checks how AnalysisMessages::readable turns an engine log, whose entries each end in ". ", into
 * lines: an entry whose code a prepared AnalysisCore explains becomes that explanation with the
 * code kept, any other entry stands without its trailing space, a repeated entry appears once, and
 * lines are joined by newlines.
 */
#include "app/AnalysisMessages.h"

#include "core/AnalysisCore.h"

#include <gtest/gtest.h>

namespace
{
const juce::String lowRate = "sample rate 8000 Hz is below the beat tracker's minimum of 11025 Hz: chords without "
                             "beats (error code 1000001)";
}

TEST(AnalysisMessages, EngineCodesTheCoreExplainsBecomeItsWordsWithTheCodeKept)
{
    AnalysisCore core;
    // Preparing at 8000 Hz still succeeds but leaves one entry in the engine log, the entry whose
    // explanation the cases expect.
    ASSERT_TRUE(core.prepare(8000.0, 1));
    const juce::String log(core.engineLog());
    ASSERT_EQ(log, "CkaDENZ_If::CreateInstance() failed with error code 1000001. ");

    struct Case
    {
        juce::String engineMessages;
        juce::String expected;
    };
    const Case cases[] = {
        { log, lowRate },
        // An entry nobody explained stands as the engine wrote it, after the explained one.
        { log + "LumoIf::Process() failed with error code 1. ",
          lowRate + "\nLumoIf::Process() failed with error code 1." },
        { "LumoIf::Process() failed with error code 1. LumoIf::Process() failed with error code 1. ",
          "LumoIf::Process() failed with error code 1." },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnalysisMessages::readable(core, c.engineMessages), c.expected) << c.engineMessages;
}

TEST(AnalysisMessages, WithoutExplanationsTheEngineMessagesStand)
{
    // Never prepared, so the core has nothing to explain and the entry only loses its trailing
    // space.
    const AnalysisCore core;
    EXPECT_EQ(AnalysisMessages::readable(core, "LumoIf::SetDataChunk() failed with error code 7. "),
              "LumoIf::SetDataChunk() failed with error code 7.");
}
