/*
 * Opens the audio file named by "audioFileName" whenever that parameter changes and streams it
 * through a PositionableAudioProxy. changeListenerCallback resolves the name and builds a reader
 * source with createReaderSource. It then records the rate, channel count and length, swaps the
 * source into the proxy and informs the chain. A failed open clears the name, which re-enters the
 * callback on the empty-name path. "nextReadSeconds" is a view of the "nextReadPosition" value,
 * converted through this object's sample rate.
 */
#include "controllable/audio/StreamingFileAudioSource.h"
#include "controllable/audio/AudioSourceChain.h"
#include "controllable/lib/SamplesToSecondsModifier.h"
#include "controllable/lib/SecondsToTimeStringConverter.h"
#include "core/io/formats/ProgramAudioFormats.h"
#include <limits>

namespace tezControllableAudio
{
namespace
{
// The view shares the sample-position value; its modifier turns samples into seconds at the rate
// the provider reports, and its converter shows them as time text.
tezControllableAPI::ParameterDef* createPositionInSeconds(tezControllableAPI::Parameter* positionInSamples,
                                                          const tezControllableLib::SampleRateProvider* rate)
{
    auto* view = dynamic_cast<tezControllableAPI::ParameterDef*>(
        positionInSamples->createView("nextReadSeconds", tezControllableAPI::ParameterType::FLOAT));
    jassert(view != nullptr);
    view->setModifier(new tezControllableLib::SamplesToSecondsModifier(rate));
    view->setConverter(new tezControllableLib::SecondsToTimeStringConverter());
    return view;
}
}

StreamingFileAudioSource::StreamingFileAudioSource()
    : positionableSource(&readerSource),
      audioFileName(tezControllableAPI::ParameterType::STRING->createParameter("audioFileName")),
      nextReadPosition(tezControllableAPI::ParameterType::INT->createParameter("nextReadPosition")),
      nextReadSeconds(createPositionInSeconds(nextReadPosition.getParameter(), this)),
      totalLength(tezControllableAPI::ParameterType::INT->createParameter("totalLength"))
{
    addParameter(audioFileName.getParameterDef(), false);
    addParameter(totalLength.getParameterDef(), true);
    addParameter(nextReadPosition.getParameterDef(), true);
    addParameter(nextReadSeconds.getParameterDef(), true);
    // The proxy is bound to the value of "nextReadPosition", the parameter that publishes the play
    // position.
    positionableSource.bindPosition(nextReadPosition.getParameterDef()->getValue());
    // Synchronous: the file is open when the setter returns, in any thread.
    audioFileName.getParameter()->addChangeListener(this, true);
}

StreamingFileAudioSource::~StreamingFileAudioSource()
{
    // Name changes are stopped before the source is released, so no callback can open a file into
    // a proxy that is being torn down.
    audioFileName.getParameter()->removeChangeListener(this, true);
    positionableSource.replaceInnerSource(nullptr);
}

juce::AudioFormatReaderSource* StreamingFileAudioSource::createReaderSource(juce::File file, double* rate)
{
    juce::AudioFormatManager formatManager;
    ProgramAudioFormats::registerAll(formatManager, true);
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    // JUCE's WAV and AIFF readers sign-extend a 16-bit channel count above 32767,
    // which then reads as a negative int.
    if (reader == nullptr || reader->numChannels == 0
        || reader->numChannels > (unsigned int) std::numeric_limits<int>::max() || ! std::isfinite(reader->sampleRate)
        || reader->sampleRate <= 0.0 || reader->sampleRate > maxSampleRate
        || ! ProgramAudioFormats::lengthFitsFile(*reader, file.getSize()))
        return nullptr;
    *rate = reader->sampleRate;
    // The true makes the new source delete the reader along with itself.
    return new juce::AudioFormatReaderSource(reader.release(), true);
}

void StreamingFileAudioSource::setTotalLength(juce::int64 samples)
{
    totalLengthInSamples = samples;
    // The parameter gets the clamped int, while the atomic keeps the full 64-bit length.
    totalLength.getParameter()->getValue()->setInt(
        PositionableAudioProxy<juce::AudioFormatReaderSource>::clampToInt(samples));
}

void StreamingFileAudioSource::closeFile()
{
    positionableSource.replaceInnerSource(nullptr);
    numChannels = 0;
    setTotalLength(0);
}

void StreamingFileAudioSource::changeListenerCallback(tezControllableAPI::Parameter::Ptr changed)
{
    // Only changes of the file name are handled; any other parameter is ignored.
    if (changed == nullptr || changed.get() != audioFileName.getParameter())
        return;
    const auto name = changed->getValue()->getString();

    if (name.isNotEmpty())
    {
        const auto file = juce::File::isAbsolutePath(name)
                              ? juce::File(name)
                              : juce::File::getCurrentWorkingDirectory().getChildFile(name);
        double rate = 0.0;
        // A missing path or a directory is rejected before any reader is tried.
        std::unique_ptr<juce::AudioFormatReaderSource> opened(file.existsAsFile() ? createReaderSource(file, &rate)
                                                                                  : nullptr);
        if (opened == nullptr)
        {
            // No file from now on; resetting the name runs this callback again
            // for the empty name, which tells the chain and the listeners.
            closeFile();
            // closeFile leaves the rate as it was, so the failure path clears it here.
            sampleRate = 0.0;
            audioFileName.setValue(juce::String());
            // Returning here avoids a second notification, since the nested callback for the empty
            // name has already informed the chain.
            return;
        }
        const auto* reader = opened->getAudioFormatReader();
        sampleRate = rate;
        numChannels = (int) reader->numChannels;
        setTotalLength(opened->getTotalLength());
        // Prepared before it is handed over, so a pulling thread never reads an unprepared source.
        opened->prepareToPlay(readerBlockSize, rate);
        positionableSource.replaceInnerSource(std::move(opened));
    }
    else
    {
        closeFile();
    }

    // The chain is told only after the new source is in place.
    if (chain != nullptr)
        chain->informThatInputChanged(this);
    totalLength.getParameter()->informChangeListeners(false, false);
}
}
