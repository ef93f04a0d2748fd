#include "core/ChordAnalysis.h"
#include "output/ResultWriter.h"

#include <gtest/gtest.h>

namespace
{
ChordAnalysis twoChords()
{
    ChordAnalysis analysis;
    analysis.sampleRate = 44100.0;
    analysis.durationSeconds = 2.0;
    analysis.chords = { { 0.0, 1.0, "F:maj", 5, 0.9f, {}, "F:maj", "I" },
                        { 1.0, 2.0, "A#:maj", 10, 0.8f, { { "A#:7", 0.1f } }, "Bb:maj", "IV" } };
    return analysis;
}

// "Beats off", "tracked but none found" and "found" read differently; without a grid the
// engine's leftover tempo and meter are not reported.
TEST(ResultWriter, BeatsInJsonTellOffFromNoneFound)
{
    struct Case
    {
        const char* name;
        bool tracked;
        bool grid;
        const char* beats;
    };
    const Case cases[] = {
        { "off", false, false, "\"beats\":null" },
        { "none found", true, false,
          "\"beats\":{\"times\":[],\"tempi\":[],\"tempo\":0.000,\"beatsPerBar\":0,"
          "\"firstDownbeat\":0}" },
        { "found", true, true,
          "\"beats\":{\"times\":[0.500000,1.000000],\"tempi\":[120.00,120.00],\"tempo\":120.000,"
          "\"beatsPerBar\":4,\"firstDownbeat\":1}" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto analysis = twoChords();
        analysis.beatTracking = c.tracked;
        analysis.hasBeatGrid = c.grid;
        analysis.beats = { { 0.5, 4, 120.0f }, { 1.0, 1, 120.0f } };
        analysis.tempoBpm = 120.0f;
        analysis.beatsPerBar = 4;
        analysis.firstDownbeat = 1;
        const auto json = ResultWriter::toJson(analysis, "song.wav", true);
        EXPECT_TRUE(json.contains(c.beats)) << json;
        EXPECT_TRUE(json.endsWith("}\n")) << json;
    }
}

// The engine's labels in lab and CSV; JSON adds the name spelled in the key, the numeral and
// the alternatives; the file's name as the user gave it, UTF-8 kept.
TEST(ResultWriter, FormatsReadTheAnalysis)
{
    const auto analysis = twoChords();
    const juce::String file = juce::String::fromUTF8("dir/s\xc3\xa4ng.wav");
    EXPECT_EQ(ResultWriter::format(analysis, file, OutputFormat::lab),
              "0.000000\t1.000000\tF:maj\n1.000000\t2.000000\tA#:maj\n");
    EXPECT_EQ(ResultWriter::format(analysis, file, OutputFormat::csv),
              "start,end,label,probability\n0.000000,1.000000,F:maj,0.900000\n1.000000,2.000000,A#:maj,0.800000\n");
    const auto json = ResultWriter::format(analysis, file, OutputFormat::jsonl);
    EXPECT_TRUE(json.contains(juce::String::fromUTF8("\"file\":\"dir/s\xc3\xa4ng.wav\""))) << json;
    EXPECT_TRUE(json.contains("\"label\":\"A#:maj\",\"name\":\"Bb:maj\",\"numeral\":\"IV\",\"probability\":0.800000,"
                              "\"alternatives\":[{\"label\":\"A#:7\",\"probability\":0.100000}]"))
        << json;
    EXPECT_TRUE(ResultWriter::format(analysis, file, OutputFormat::chordpro)
                    .startsWith(juce::String::fromUTF8("{title: s\xc3\xa4ng}")));
}
}
