#pragma once
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Files that hold no audio the program can read, for every front end that must refuse
// them with its "no audio data" message and keep nothing of them.
namespace UnreadableAudioFiles
{
struct Case
{
    std::string name; // the test's name
    // Makes the file in the folder and answers the path to open.
    std::function<juce::File(const juce::File& folder)> make;
};

inline void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

inline std::vector<Case> cases()
{
    return {
        { "missing", [](const juce::File& folder) { return folder.getChildFile("missing.wav"); } },
        { "folder",
          [](const juce::File& folder) {
              const auto file = folder.getChildFile("folder.wav");
              file.createDirectory();
              return file;
          } },
        { "text",
          [](const juce::File& folder) {
              const auto file = folder.getChildFile("text.wav");
              file.replaceWithText("this is not audio\n");
              return file;
          } },
        { "empty",
          [](const juce::File& folder) {
              const auto file = folder.getChildFile("empty.aiff");
              file.create();
              return file;
          } },
        // A header that promises three times the samples the file holds.
        { "truncated",
          [](const juce::File& folder) {
              const auto file = folder.getChildFile("truncated.wav");
              const double rate = 44100.0;
              if (TestAudioFiles::writeWavOrAiff(
                      file, TestAudioFiles::makeSine(2, (juce::int64)(2 * rate), rate, 440.0, 0.5f), rate))
              {
                  juce::MemoryBlock bytes;
                  file.loadFileAsData(bytes);
                  file.replaceWithData(bytes.getData(), bytes.getSize() / 3);
              }
              return file;
          } },
    };
}

inline std::string testName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
}
