#pragma once
#include "beat_engine/BeatRecords.h"

class CBeatMarksIf;

// Places beat marks on a list of onset marks. Seven pulse hypotheses (multiples of one
// tatum, sharing one phase) predict their next pulse, match it against the nearest
// onset and keep a smoothed score; the best one corrects the common tatum and phase, and
// one mark is written per tatum (two marks per beat of the tempo stored with them).
class CBeatTrackIf
{
public:
    static constexpr int kNumHypotheses = 7;

    // Lists are borrowed: they must outlive the tracker. bpm 0: no initial tempo.
    static int CreateInstance(CBeatTrackIf*& out, CBeatMarksIf* onsets, CBeatMarksIf* beats, float bpm, int sampleRate);
    static int DestroyInstance(CBeatTrackIf*& tracker);

    // Re-seeds from a saved state. bpm 0 keeps the saved periods; startPos 0 picks a
    // strong onset early in the list; snap moves a start inside the onsets to the closest
    // onset. The stiffness comes from the regularity of the onsets.
    virtual void Reset(float bpm, const stBeatGrid* state, float exponent, int startPos, int snap) = 0;
    // As above with the saved scores and the given stiffness.
    virtual void Reset(float bpm, float stiffness, const stBeatGrid* state, float exponent, int startPos) = 0;
    // Hands out the hypothesis array and the exponent; answers kNumHypotheses.
    virtual int GetState(stBeatGrid** out, float* exponent) = 0;
    // Forward pass from the current position to the last onset.
    virtual void ProcessData() = 0;
    // Backward pass from the current position to the start; marks are inserted at the front.
    virtual void ProcessDataBkwd() = 0;
    // First call initialises (needs 6 onsets), later calls run the preparatory pass;
    // answers -1 when the pass had nothing to do.
    virtual int PreProcessData() = 0;
    // The phase 0..n-1 of the output marks with the largest energy x confidence.
    virtual int GetOnsetOffset(int n) const = 0;
    // Weight of the onset energy in the match (0: positions only).
    virtual void SetUseEnergyRatio(float weight) = 0;
    virtual void SetBPMAdapt(int on) = 0;

    virtual ~CBeatTrackIf() = default;
};
