#include "app/SongAnalysis.h"

#include "app/AnalysisMessages.h"
#include "app/ChordExport.h"
#include "core/AnalysisCore.h"

SongAnalysis::Outcome SongAnalysis::analyse(const juce::String& fileName)
{
    finished = false;
    chain = new LumoAudioChain();
    numMessageCharactersShown = 0;
    chain->setFilename(fileName);
    totalLength = chain->getTotalLength();
    sampleRate = chain->getSampleRate();
    const auto numChannels = chain->getNumChannels();
    if (numChannels == 0)
        return Outcome::noAudio;
    // Neither the engines nor the device take such a rate: nothing to analyse or play.
    if (! AnalysisCore::supportsSampleRate(sampleRate))
        return Outcome::unsupportedRate;
    chain->setNumChannels(numChannels);

    task = std::make_unique<AudioAnalysisTask>(chain.get(), totalLength, sampleRate, numChannels, blockSize);
    // The task's own answer, read after its thread has ended, is what hands the chain's
    // results over to this thread.
    const bool ended = task->runThread(juce::Thread::Priority::normal);
    finished = ended && task->hasReadWholeFile();
    return finished ? Outcome::analysed : Outcome::cancelled;
}

bool SongAnalysis::redecode(LumoIf::ChordDictionaryType dictionary)
{
    return finished && chain->reProcess(dictionary) == 0;
}

bool SongAnalysis::hasResult() const
{
    return finished && chain->getAnalysisSource().getCore().hasResult();
}

const ChordAnalysis& SongAnalysis::result() const
{
    return chain->getAnalysisSource().getCore().result();
}

std::vector<ChordTimeline::Change> SongAnalysis::chordChanges() const
{
    // From the result the export and the chart read, so the zones always show the same chords.
    std::vector<ChordTimeline::Change> changes;
    if (hasResult())
        for (const auto& chord : result().chords)
            changes.push_back({ chord.startSeconds, chord.label, chord.rootPitchClass });
    return changes;
}

juce::String SongAnalysis::takeNewMessages()
{
    if (chain == nullptr)
        return {};
    const auto& source = chain->getAnalysisSource();
    const auto messages = source.getErrorText();
    const auto newMessages = messages.substring(numMessageCharactersShown).trim();
    numMessageCharactersShown = messages.length();
    return newMessages.isEmpty() ? juce::String() : AnalysisMessages::readable(source.getCore(), newMessages);
}

bool SongAnalysis::exportTo(const juce::File& target, const juce::String& sourceName, int semitones,
                            juce::String& error) const
{
    if (! hasResult())
    {
        error = "There is no analysis to export yet.";
        return false;
    }
    return ChordExport::write(result(), sourceName, target, error, semitones);
}
