/*
 * Drives one onset tracker and one beat tracker through an analysis. prepare or restore yields a
 * saved set of beat-grid hypotheses plus an exponent, and restart and track reseed the beat
 * tracker from that copy before running passes that write marks into the caller's beat list. The
 * beat tracker is built lazily by createTracker and reused until reset or prepare drops it, so a
 * creation tempo counts only when no tracker exists yet. seed, saveState and the passes assume the
 * tracker exists.
 */
#include "beat_engine/CkaDENZTracker.h"

#include "beat_engine/CBeatMarks.h"
#include "beat_engine/CBeatTrackIf.h"
#include "beat_engine/COnsetTrackingIntern.h"
#include "beat_engine/kaDENZErrors.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Weight of the onset energy in the tracking passes (the preparatory ones use none).
constexpr float kTrackingEnergyRatio = 0.05f;
}

void CkaDENZTracker::create(int sampleRate, int numChannels, CBeatMarks* beats, COnsetTracking* onsetTracker)
{
    m_iSampleRate = sampleRate;
    m_pBeats = beats;
    if (onsetTracker == nullptr)
    {
        // Without a lent onset tracker, an own one is built and kept in m_pOwnOnsetTracker; a
        // creation failure surfaces as std::bad_alloc.
        if (tezCreateInto(m_pOwnOnsetTracker, &COnsetTrackingIntern::CreateInstance, sampleRate, numChannels, 0, 1,
                          nullptr, 0)
            != kaDENZ::kNoError)
            throw std::bad_alloc();
        onsetTracker = m_pOwnOnsetTracker.get();
    }
    m_pOnsetTracker = onsetTracker;
}

void CkaDENZTracker::reset()
{
    m_pOnsetTracker->ResetOnsets();
    m_pOnsetTracker->Reset();
    // As after creation: the tracker is made again when the next analysis finishes.
    m_pTracker.reset();
    std::fill(std::begin(m_aSavedState), std::end(m_aSavedState), stBeatGrid {});
    m_fSavedExponent = 1.0f;
}

int CkaDENZTracker::numOnsets() const
{
    return m_pOnsetTracker->GetNumOfOnsetMarks();
}

bool CkaDENZTracker::createTracker(float tempo)
{
    // An existing tracker is kept, and tempo is then ignored.
    if (m_pTracker != nullptr)
        return true;
    return tezCreateInto(m_pTracker, &CBeatTrackIf::CreateInstance, &m_pOnsetTracker->GetMarks(), m_pBeats, tempo,
                         m_iSampleRate)
           == kaDENZ::kNoError;
}

void CkaDENZTracker::saveState()
{
    stBeatGrid* state = nullptr;
    m_pTracker->GetState(&state, &m_fSavedExponent);
    // The tracker's hypotheses are copied, so later passes, which change its state, leave the
    // saved seed as it was after the preparatory passes or the restore.
    std::copy(state, state + CBeatTrackIf::kNumHypotheses, m_aSavedState);
}

bool CkaDENZTracker::prepare(float tempo)
{
    // The tracker is dropped first so the passes always start from a tracker made at this tempo,
    // not one left from an earlier analysis.
    m_pTracker.reset();
    if (! createTracker(tempo))
        return false;
    m_pTracker->SetUseEnergyRatio(0.0f);
    m_pTracker->SetBPMAdapt(1);
    m_pTracker->PreProcessData();
    m_pTracker->PreProcessData();
    saveState();
    m_pTracker->SetUseEnergyRatio(kTrackingEnergyRatio);
    return true;
}

void CkaDENZTracker::savedState(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grid, int* numGrid,
                                float* exponent) const
{
    m_pOnsetTracker->GetMarks().GetMarkBuffer(onsets);
    if (numOnsets != nullptr)
        *numOnsets = m_pOnsetTracker->GetNumOfOnsetMarks();
    // The cast only serves the non-const out parameter; the array stays this object's and is
    // overwritten by the next saveState or reset.
    grid = const_cast<stBeatGrid*>(m_aSavedState);
    if (numGrid != nullptr)
        *numGrid = CBeatTrackIf::kNumHypotheses;
    if (exponent != nullptr)
        *exponent = m_fSavedExponent;
}

int CkaDENZTracker::restore(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grid, int numGrid,
                            float exponent, float tempo)
{
    // Everything is checked before anything changes, so a refused set leaves the onsets and the
    // tracker as they were.
    if (onsets == nullptr || numOnsets < 0 || grid == nullptr || numGrid != CBeatTrackIf::kNumHypotheses
        || ! std::isfinite(exponent) || exponent <= 0.0f)
        return kaDENZ::kInvalidParamError;
    const int status = m_pOnsetTracker->GetMarks().PutBuffers(onsets, numOnsets);
    if (status != kaDENZ::kNoError)
        return status;
    if (! createTracker(tempo))
        return kaDENZ::kMemError;
    m_pTracker->Reset(tempo, grid, exponent, 1, 0);
    // Copying back from the tracker makes restart and track seed from the restored grid, just as
    // after prepare.
    saveState();
    m_pTracker->SetUseEnergyRatio(kTrackingEnergyRatio);
    return kaDENZ::kNoError;
}

int CkaDENZTracker::restart(float creationTempo, float bpm)
{
    if (! std::isfinite(bpm) || bpm < 0.0f)
        return kaDENZ::kInvalidParamError;
    if (! createTracker(creationTempo))
        return kaDENZ::kMemError;
    m_pTracker->Reset(bpm, m_aSavedState, m_fSavedExponent, 1, 0);
    return kaDENZ::kNoError;
}

void CkaDENZTracker::seed(float tempo, float stiffness, int start)
{
    if (stiffness != 0.0f)
        m_pTracker->Reset(tempo, stiffness, m_aSavedState, m_fSavedExponent, start);
    else
        m_pTracker->Reset(tempo, m_aSavedState, m_fSavedExponent, start, 1);
}

int CkaDENZTracker::track(float tempo, float stiffness, int start, bool reseed, bool adaptTempo)
{
    if (! createTracker(tempo))
        return kaDENZ::kMemError;
    seed(tempo, stiffness, start);
    m_pBeats->Reset();
    m_pTracker->SetBPMAdapt(adaptTempo ? 1 : 0);
    m_pTracker->ProcessDataBkwd();
    // With reseed the beat list is not cleared here; without it the marks of the backward pass are
    // dropped before the forward pass.
    if (reseed)
        seed(tempo, stiffness, start);
    else
        m_pBeats->Reset();
    m_pTracker->ProcessData();
    return kaDENZ::kNoError;
}
