#pragma once
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"
#include "support/ChordLabels.h"
#include "support/LumoAnalyzeRun.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <string>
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

using ChordLabels::containsInOrder;
using ChordLabels::joined;
using LumoAnalyzeRun::runAnalyzer;
}
