/*
 * Builds a two-stage analysis chain: a streaming file source as root, feeding the analysis source.
 * File queries go to the file stage, and chord queries and re-decoding go to the analysis stage.
 * Reprocessing is switched on here, so the engines outlive each pull and reProcess() can decode
 * again without reading the audio.
 */
#include "analysis/LumoAudioChain.h"

#include "controllable/lib/ForwardToFirstStrategy.h"

LumoAudioChain::LumoAudioChain()
    : tezControllableAudio::AudioSourceChain(new tezControllableLib::ForwardToFirstStrategy(), nullptr),
      analysisSource(std::make_unique<CtezJSonicLumoSource>()),
      fileSource(new tezControllableAudio::StreamingFileAudioSource())
{
    setRootSource(fileSource.get());
    // The chain only wraps the analysis source; this object owns it.
    addSource(analysisSource.get(), false);
    analysisSource->setBassWeight(0.35f);
    // The analysis source releases its engines after finishing only when this is false, so without
    // it reProcess() would answer its no-engine error.
    analysisSource->setAllowReprocess(true);
}

LumoAudioChain::~LumoAudioChain()
{
    // Releasing first lets the analysis source finish its engines while both stages still exist.
    // The file stage is dropped before the analysis stage.
    releaseResources();
    fileSource = nullptr;
    analysisSource.reset();
}

void LumoAudioChain::setFilename(const juce::String& fileName)
{
    // Without an "audioFileName" parameter the call does nothing.
    if (auto* parameter = fileSource->getParameter("audioFileName"))
        parameter->getValue()->setString(fileName);
}

void LumoAudioChain::setNumChannels(int numChannels)
{
    analysisSource->setNumChannels(numChannels);
}

juce::int64 LumoAudioChain::getTotalLength()
{
    // The 64-bit length: the "totalLength" parameter is an int and would cut files
    // longer than 2^31 samples short.
    return fileSource->getTotalLengthInSamples();
}

double LumoAudioChain::getSampleRate()
{
    return fileSource->getSampleRate();
}

int LumoAudioChain::getNumChannels()
{
    return fileSource->getNumChannels();
}

int LumoAudioChain::getNumberOfChords()
{
    return analysisSource->getNumberOfChords();
}

LumoGlobals::Chord LumoAudioChain::getChord(int i)
{
    return analysisSource->getChord(i);
}

LumoResultIf* LumoAudioChain::getChordResult()
{
    return analysisSource->getChordResult();
}

int LumoAudioChain::reProcess(LumoIf::ChordDictionaryType type)
{
    return analysisSource->reProcess(type);
}
