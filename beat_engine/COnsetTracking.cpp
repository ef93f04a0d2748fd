/*
 * Public face of the onset tracker: static version and creation functions, plus mark accessors
 * that forward to the owned COnsetMarks, so counts and times follow its filter while
 * GetOnsetEnergy still indexes all marks.
 */
#include "beat_engine/COnsetTracking.h"

#include "beat_engine/COnsetTrackingIntern.h"
#include "beat_engine/kaDENZErrors.h"

int COnsetTracking::GetVersion(Version_t component)
{
    switch (component)
    {
        case kMajor: return 1;
        case kMinor: return 0;
        case kPatch: return 0;
        case kBuild: return 27026;
    }
    return 1;
}

const char* COnsetTracking::GetBuildDate()
{
    return "Dec 16 2021";
}

int COnsetTracking::CreateInstance(COnsetTracking*& out, float sampleRate, int numChannels)
{
    out = nullptr;
    // The negated comparison also rejects a NaN rate.
    if (! (sampleRate >= (float) kaDENZ::kMinSampleRate) || numChannels < 1)
        return kaDENZ::kInvalidParamError;
    const int result =
        COnsetTrackingIntern::CreateInstance(out, (int) (sampleRate + 0.1f), numChannels, 0, 1, nullptr, 0);
    return result == kaDENZ::kNoError ? result : kaDENZ::kMemError;
}

int COnsetTracking::DestroyInstance(COnsetTracking*& tracker)
{
    return tezDestroyInstance(tracker, kaDENZ::kInvalidParamError);
}

stBeatInfoEntry* COnsetTracking::GetMarkBuffer()
{
    stBeatInfoEntry* buffer = nullptr;
    m_Marks.GetMarkBuffer(buffer);
    return buffer;
}

int COnsetTracking::GetNumOfOnsetMarks() const
{
    return m_Marks.GetNumOfMarks();
}

int COnsetTracking::GetOnsetTime(int i)
{
    return m_Marks.GetMark(i);
}

float COnsetTracking::GetOnsetEnergy(int i)
{
    return m_Marks.GetTransitionEnergy(i);
}

void COnsetTracking::AddOnset(int pos, float energy)
{
    m_Marks.AddMark(pos, energy);
}

void COnsetTracking::ResetOnsets()
{
    m_Marks.Reset();
}
