#include "analysis/CtezJSonicLumoSource.h"

namespace
{
// reProcess() without a chord engine to decode with.
constexpr int kNoEnginesError = 4;
}

CtezJSonicLumoSource::~CtezJSonicLumoSource()
{
    releaseSdkResources();
    LumoResultIf::DestroyInstance(chordResult);
}

void CtezJSonicLumoSource::prepareToPlay(int, double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    releaseSdkResources();

    int e = LumoIf::CreateInstance(chordEngine, sampleRate, (int) (30.0f * sampleRate), numChannels);
    if (chordEngine != nullptr)
        chordEngine->SetChordDictionaryType(LumoIf::kExtended);
    sdkVersion = juce::String(LumoIf::GetVersion(LumoIf::kMajor)) + "."
                 + juce::String(LumoIf::GetVersion(LumoIf::kMinor)) + "."
                 + juce::String(LumoIf::GetVersion(LumoIf::kPatch)) + "."
                 + juce::String(LumoIf::GetVersion(LumoIf::kBuild));
    if (e != 0)
        appendError("LumoIf::CreateInstance", e);

    if (useBeatEngine)
    {
        e = CkaDENZ_If::CreateInstance(beatEngine, (int) sampleRate, numChannels,
                                       CkaDENZ_If::kEngineV3, 30.0f);
        if (beatEngine != nullptr)
            beatEngine->SetBeatMusicOpt(true);
        if (e != 0)
            appendError("CkaDENZ_If::CreateInstance", e);
    }

    preparedNumChannels = juce::jmax(0, numChannels);
    channelPointers.reset(new float*[(size_t) preparedNumChannels]());
}

void CtezJSonicLumoSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    if (chordEngine == nullptr)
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

    int e = chordEngine->PreProcess(channelPointers.get(), info.numSamples);
    if (e != 0 && errorText.isEmpty())
        errorText = "LumoIf::PreProcess() failed with error code " + juce::String(e) + ". ";

    if (beatEngine != nullptr)
    {
        e = beatEngine->PreAnalysis(channelPointers.get(), info.numSamples);
        if (e != 0 && errorText.isEmpty())
            errorText = "CkaDENZ_If::PreAnalysis() failed with error code " + juce::String(e) + ". ";
    }
}

void CtezJSonicLumoSource::releaseResources()
{
    if (chordEngine == nullptr)
        return;

    int e = chordEngine->FinishPreProcess();
    if (e != 0)
        appendError("LumoIf::FinishPreProcess", e);

    LumoResultIf::DestroyInstance(chordResult);
    LumoResultIf::CreateInstance(chordResult);

    int beatStatus = -1;
    if (beatEngine != nullptr)
    {
        e = beatEngine->FinishPreAnalysis(true);
        if (e != 0)
            appendError("CkaDENZ_If::FinishPreAnalysis", e);
        CkaDENZResultIf::DestroyInstance(beatResult);
        CkaDENZResultIf::CreateInstance(beatResult);
        beatStatus = beatEngine->Process(0.0f, 0, false, false);
    }

    chordEngine->SetBassWeight(bassWeight);

    // A failed beat engine leaves no message: the chords are then decoded frame by frame.
    if (beatStatus == 0 && beatResult != nullptr)
        beatEngine->GetResult(beatResult, CkaDENZ_If::kTempoModeVariable);
    const int p = chordEngine->Process(beatsForChords());

    if (p != 0)
    {
        appendError("LumoIf::Process", p);
        releaseSdkResources();
        return;
    }
    if (chordResult != nullptr)
        chordEngine->GetResult(chordResult, false);
    if (! allowReprocess)
        releaseSdkResources();
}

int CtezJSonicLumoSource::reProcess(LumoIf::ChordDictionaryType type)
{
    // Only the chord engine decodes; the beats are optional.
    if (chordEngine == nullptr)
        return kNoEnginesError;

    chordEngine->SetChordDictionaryType(type);
    const int e = chordEngine->Process(beatsForChords());
    if (e != 0)
    {
        // The previous chord sequence stays, so it keeps matching what is shown.
        appendError("LumoIf::Process", e);
        return e;
    }

    LumoResultIf* decoded = nullptr;
    LumoResultIf::CreateInstance(decoded);
    if (decoded == nullptr)
        return 1;
    chordEngine->GetResult(decoded, false);
    LumoResultIf::DestroyInstance(chordResult);
    chordResult = decoded;
    return 0;
}

void CtezJSonicLumoSource::releaseSdkResources()
{
    if (chordEngine != nullptr)
        LumoIf::DestroyInstance(chordEngine);
    if (beatEngine != nullptr)
        CkaDENZ_If::DestroyInstance(beatEngine);
    if (beatResult != nullptr)
        CkaDENZResultIf::DestroyInstance(beatResult);
}

int CtezJSonicLumoSource::getNumberOfChords() const
{
    return chordResult != nullptr ? chordResult->GetNumEntries() : 0;
}

LumoGlobals::Chord CtezJSonicLumoSource::getChord(int i)
{
    jassert(chordResult != nullptr);
    return chordResult != nullptr ? chordResult->GetEntry(i).GetChord() : LumoGlobals::Chord();
}

float CtezJSonicLumoSource::getStartTimeForChordChord(int i)
{
    jassert(chordResult != nullptr);
    return chordResult != nullptr ? chordResult->GetEntry(i).GetStartTimeInS() : -1.0f;
}

const CkaDENZResultIf* CtezJSonicLumoSource::beatsForChords() const
{
    // A result without beats would leave the chord engine a grid with no change points,
    // so only the first chord would survive: decode frame by frame instead.
    if (beatResult == nullptr || beatResult->GetNumBeatMarks() < 1)
        return nullptr;
    return beatResult;
}

void CtezJSonicLumoSource::appendError(const char* function, int code)
{
    errorText << function << "() failed with error code " << code << ". ";
}
