#include "analysis/CtezJSonicLumoSource.h"

namespace
{
// reProcess() without a chord engine to decode with.
constexpr int kNoEnginesError = 4;
}

void CtezJSonicLumoSource::prepareToPlay(int, double newSampleRate)
{
    AnalysisSettings settings;
    settings.beats = useBeatEngine;
    core.configure(settings);
    // The window analyses one file: its wait is the slower engine's, not both engines' in turn.
    core.setConcurrentEngines(true);
    core.prepare((double) (float) newSampleRate, numChannels);
    sdkVersion = juce::String(AnalysisCore::chordEngineVersion());

    preparedNumChannels = juce::jmax(0, numChannels);
    channelPointers.reset(new float*[(size_t) preparedNumChannels]());
}

void CtezJSonicLumoSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    if (AnalysisCoreEngines::chordEngine(core) == nullptr)
        return;
    // The engines were made for preparedNumChannels pointers; a narrower buffer would
    // make them read past it.
    if (info.buffer == nullptr || info.buffer->getNumChannels() < preparedNumChannels)
    {
        jassertfalse;
        return;
    }
    for (int ch = 0; ch < preparedNumChannels; ++ch)
        channelPointers[(size_t) ch] = info.buffer->getWritePointer(ch, info.startSample);
    core.process(channelPointers.get(), info.numSamples);
}

void CtezJSonicLumoSource::releaseResources()
{
    if (AnalysisCoreEngines::chordEngine(core) == nullptr)
        return;
    auto settings = core.settings();
    settings.decode.bassWeight = bassWeight;
    core.configure(settings);
    if (core.finish() && ! allowReprocess)
        core.releaseEngines();
}

int CtezJSonicLumoSource::reProcess(LumoIf::ChordDictionaryType type)
{
    // Only the chord engine decodes; the beats are optional.
    if (AnalysisCoreEngines::chordEngine(core) == nullptr)
        return kNoEnginesError;

    auto settings = core.decodeSettings();
    // The engine keeps its dictionary for a type it does not take.
    if (type == LumoIf::kMajorMinor || type == LumoIf::kExtended || type == LumoIf::kExtendedWithInversions)
    {
        settings.extendedDictionary = type != LumoIf::kMajorMinor;
        settings.withInversions = type == LumoIf::kExtendedWithInversions;
    }
    // On failure the previous chord sequence stays, so it keeps matching what is shown.
    if (core.decode(settings))
        return 0;
    return core.lastDecodeErrorCode() != 0 ? core.lastDecodeErrorCode() : (int) LumoIf::kInvalidParam;
}

void CtezJSonicLumoSource::releaseSdkResources()
{
    core.releaseEngines();
}

int CtezJSonicLumoSource::getNumberOfChords() const
{
    const auto* result = AnalysisCoreEngines::chordResult(core);
    return result != nullptr ? result->GetNumEntries() : 0;
}

LumoGlobals::Chord CtezJSonicLumoSource::getChord(int i)
{
    auto* result = AnalysisCoreEngines::chordResult(core);
    jassert(result != nullptr);
    return result != nullptr ? result->GetEntry(i).GetChord() : LumoGlobals::Chord();
}

float CtezJSonicLumoSource::getStartTimeForChordChord(int i)
{
    auto* result = AnalysisCoreEngines::chordResult(core);
    jassert(result != nullptr);
    return result != nullptr ? result->GetEntry(i).GetStartTimeInS() : -1.0f;
}
