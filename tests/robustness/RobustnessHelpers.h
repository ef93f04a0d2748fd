#pragma once
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <vector>

// Runs files through the program's analysis chain and through lumo-analyze.
namespace RobustnessHelpers
{
struct ChainOutcome
{
    int numChannels = 0; // 0: the program shows "Sorry, no audio data found in file."
    double sampleRate = 0.0;
    juce::int64 totalLength = 0;
    bool finished = false;
    bool hasChords = false;
    std::vector<std::string> labels;
    juce::String errorText;
};

// What the program does with the file: open it, and unless that gives no channels, pull
// at most maxSamples of it through both engines and read the chords.
inline ChainOutcome analyseWithChain(const juce::File& file,
                                     juce::int64 maxSamples = std::numeric_limits<juce::int64>::max())
{
    ChainOutcome out;
    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    out.numChannels = chain->getNumChannels();
    out.sampleRate = chain->getSampleRate();
    out.totalLength = chain->getTotalLength();
    if (out.numChannels == 0)
        return out;

    chain->setNumChannels(out.numChannels);
    out.finished = AnalysisLoop::pullWholeFile(*chain, juce::jmin(out.totalLength, maxSamples), out.sampleRate,
                                               out.numChannels, 512, nullptr, nullptr);
    out.errorText = chain->getAnalysisSource().getErrorText();
    if (auto* result = chain->getChordResult())
    {
        out.hasChords = true;
        for (int i = 0; i < result->GetNumEntries(); ++i)
            out.labels.push_back(result->GetEntry(i).GetChord().GetName());
    }
    return out;
}

// True when `expected` appears in `labels` in this order, others between allowed.
inline bool containsInOrder(const std::vector<std::string>& labels, const std::vector<std::string>& expected)
{
    size_t next = 0;
    for (const auto& label : labels)
        if (next < expected.size() && label == expected[next])
            ++next;
    return next == expected.size();
}

inline std::string joined(const std::vector<std::string>& labels)
{
    std::string out;
    for (const auto& label : labels)
        out += label + " ";
    return out;
}

struct CommandRun
{
    int exitCode = -1;
    juce::String out, err;
};

// lumo-analyze run in folder with the arguments, as a user would type them.
inline CommandRun runAnalyzer(const juce::File& folder, const juce::StringArray& arguments)
{
    const auto outFile = folder.getSiblingFile(folder.getFileName() + "-stdout.txt");
    const auto errFile = folder.getSiblingFile(folder.getFileName() + "-stderr.txt");
    juce::String command = "cd " + folder.getFullPathName().quoted('\'') + " && "
                           + juce::String(LUMO_ANALYZE_PATH).quoted('\'');
    for (const auto& argument : arguments)
        command << " '" << argument.replace("'", "'\\''") << "'";
    command << " >" << outFile.getFullPathName().quoted('\'') << " 2>" << errFile.getFullPathName().quoted('\'');
    const int status = std::system(command.toRawUTF8());
    CommandRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    outFile.deleteFile();
    errFile.deleteFile();
    return run;
}
}
