#pragma once
#include <cstdint>

// A mark of an onset or beat list. Positions count samples from the first sample
// given to the engine after creation or Reset.
struct stBeatInfoEntry
{
    int32_t iPosition;
    float fEnergy;     // onset strength, or weighted onset energy at a beat (1 on static beats)
    float fTempo;      // BPM of the tracker's reference hypothesis; 0 on plain onset marks
    float fConfidence; // 0..1; 0 on plain onset marks, 1 on static beats
};

// One beat as handed out by CkaDENZ_If::GetBeatMark.
struct stBeatInfo
{
    int32_t iPosition;
    float fTempo;
    float fConfidence;
};

// One tempo/phase hypothesis of the beat tracker; the tracker keeps exactly 7.
struct stBeatGrid
{
    int32_t iMarkIdx; // onset matched at the last step
    float fPosition;  // current pulse position, samples
    float fPeriod;    // factor x tatum, samples
    float fNextPos;   // predicted next position
    float fFactor;    // multiple of the tatum
    float fInvFactor; // 1 / factor
    float fTempo;     // BPM implied by this hypothesis
    float fScore;     // smoothed match score, 0..1
    float fMatch;     // match quality of the last step
};
