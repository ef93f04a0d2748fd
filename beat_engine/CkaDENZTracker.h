#pragma once
#include "beat_engine/BeatRecords.h"
#include "beat_engine/CBeatTrackIf.h"
#include "beat_engine/COnsetTracking.h"
#include "dsp/tezHandle.h"

class CBeatMarks;

// The onset tracker and beat tracker every engine variant drives the same way: the two
// preparatory passes whose state is saved, restoring that state, and the backward then
// forward tracking pass. Which tempo seeds the tracker stays with the variant.
class CkaDENZTracker
{
public:
    CkaDENZTracker() = default;
    ~CkaDENZTracker() = default;
    CkaDENZTracker(const CkaDENZTracker&) = delete;
    CkaDENZTracker& operator=(const CkaDENZTracker&) = delete;

    // beats receives the tracked marks and must outlive this. An onset tracker given here
    // stays the caller's. Throws std::bad_alloc.
    void create(int sampleRate, int numChannels, CBeatMarks* beats, COnsetTracking* onsetTracker);
    // Onsets cleared, no beat tracker, no saved state.
    void reset();

    COnsetTracking& onsets() const { return *m_pOnsetTracker; }
    int numOnsets() const;
    // Null until a tracker was made.
    const CBeatTrackIf* tracker() const { return m_pTracker.get(); }

    // A fresh tracker at tempo (0: it finds one) runs the two preparatory passes with
    // tempo adaptation on and no energy ratio; their state is saved and their marks are
    // left in the beat list. False when no tracker can be made.
    bool prepare(float tempo);
    // The onsets and the saved state of the preparatory passes, as restore takes them; the
    // buffers stay this object's. Null counts are skipped.
    void savedState(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid, float* exponent) const;
    // Onsets and saved state from an earlier analysis; the tracker (made at tempo if there
    // is none) restarts from them. kInvalidParamError for a bad set.
    int restore(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid, float exponent,
                float tempo);
    // The tracker restarts from the saved state at bpm (made at creationTempo if there is none).
    int restart(float creationTempo, float bpm);
    // Backward pass from start, then the forward pass: reseeded first, or continuing from
    // the backward pass's state with the marks cleared. A stiffness of 0 keeps the
    // tracker's own. kMemError when no tracker can be made at tempo.
    int track(float tempo, float stiffness, int start, bool reseed, bool adaptTempo);

private:
    bool createTracker(float tempo);
    void seed(float tempo, float stiffness, int start);
    void saveState();

    int m_iSampleRate = 0;
    CBeatMarks* m_pBeats = nullptr;
    stBeatGrid m_aSavedState[CBeatTrackIf::kNumHypotheses] {};
    float m_fSavedExponent = 1.0f;
    tezHandle<CBeatTrackIf> m_pTracker;
    tezHandle<COnsetTracking> m_pOwnOnsetTracker; // empty when the caller lent one
    COnsetTracking* m_pOnsetTracker = nullptr;    // the lent one or the own one
};
