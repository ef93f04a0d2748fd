#include "beat_engine/CkaDENZ_If.h"

#include "beat_engine/CkaDENZ3.h"
#include "beat_engine/kaDENZErrors.h"

#include <cmath>

int CkaDENZ_If::GetVersion(Version_t component)
{
    switch (component)
    {
        case kMajor: return 3;
        case kMinor: return 2;
        case kPatch: return 9;
        case kBuild: return 27026;
    }
    return 3;
}

const char* CkaDENZ_If::GetBuildDate()
{
    return "Dec 16 2021";
}

int CkaDENZ_If::CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels,
                               ekaDENZVersion_t variant, float windowLengthSeconds)
{
    out = nullptr;
    if (variant != kEngineClassic && variant != kEngineV3)
        return kaDENZ::kInvalidParamError;
    if (! std::isfinite(windowLengthSeconds) || windowLengthSeconds < 1.0f || windowLengthSeconds > 300.0f)
        return kaDENZ::kInvalidParamError;
    if (variant == kEngineClassic)
        return kaDENZ::kNoError;
    // Any failure of the variant's own creation, a bad rate or channel count included.
    return CkaDENZ3::CreateInstance(out, sampleRate, numChannels, windowLengthSeconds) == kaDENZ::kNoError
               ? kaDENZ::kNoError
               : kaDENZ::kMemError;
}

int CkaDENZ_If::DestroyInstance(CkaDENZ_If*& engine)
{
    if (engine == nullptr)
        return kaDENZ::kInvalidParamError;
    delete engine;
    engine = nullptr;
    return kaDENZ::kNoError;
}

int CkaDENZ_If::fillResult(CkaDENZResultIf* result, eTempoModes_t mode, int sampleRate) const
{
    if (result == nullptr)
        return kaDENZ::kInvalidParamError;
    // Start empty, so an analysis without beats never shows the previous one's beats.
    result->ResetInstance();
    const int numBeats = GetNumBeatMarks(mode);
    result->SetFirstDownbeatIdx(GetFirstDownBeatEstimate(0, mode));
    result->SetOverallTempo(GetOverallTempo(mode));
    result->SetTimeSignatureIdx(GetTimeSignatureIdx(mode));
    if (! result->SetNumBeats(numBeats))
        return numBeats > 0 ? kaDENZ::kMemError : kaDENZ::kNoError;
    const float rate = (float) sampleRate;
    for (int i = 0; i < numBeats; ++i)
    {
        stBeatInfo beat {};
        if (GetBeatMark(&beat, i, mode) == kaDENZ::kNoError)
            result->SetBeat(i, (float) beat.iPosition / rate, beat.fTempo, beat.fConfidence);
    }
    return kaDENZ::kNoError;
}
