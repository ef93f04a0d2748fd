/*
 * Implements the beat tracker behind CBeatTrackIf. The seven hypotheses in m_aGrid share one
 * position and one tatum, each with a period of its factor times that tatum. In each step findBest
 * predicts every hypothesis's next pulse, matches it to the closest onset, raises the match to
 * m_fExponent and smooths it into a score; the best hypothesis whose onset advances wins.
 * followWinner (or the inline code of PreProcessData) turns the winner into a tatum correction or
 * a jump, and update moves all hypotheses together. The factor-1 hypothesis writes the marks, and
 * no pass runs before initialise or Reset sets m_bInitialised.
 */
#include "beat_engine/CBeatTrack.h"

#include "beat_engine/CBeatMarksIf.h"
#include "beat_engine/kaDENZErrors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{
// The order puts factor 1 at index 2, the largest factor at 4 and 1.5 at 6, the slots initialise
// assigns.
constexpr float kFactors[CBeatTrackIf::kNumHypotheses] = { 4.0f, 2.0f, 1.0f, 0.5f, 6.0f, 3.0f, 1.5f };
// Matches and corrections stay this far from 0 so later powers and divisions stay finite.
constexpr float kTiny = 5.877e-37f;
// Corrections smaller than this in magnitude are set to 0.
constexpr float kSmallestNormal = 1.1754944e-38f;
// Tatum tempo limits (marks per minute / 2).
constexpr float kLowestTempo = 20.0f;
// With tempo = 30 * fs / tatum, a rate of 44100 allows tatums from 3307.5 to 66150 samples.
constexpr float kHighestTempo = 400.0f;

// Lies in [0, 1), also for negatives: -0.25 gives 0.75.
float fractionalPart(float x)
{
    return x - std::floor(x);
}
}

int CBeatTrackIf::CreateInstance(CBeatTrackIf*& out, CBeatMarksIf* onsets, CBeatMarksIf* beats, float bpm,
                                 int sampleRate)
{
    // Cleared first, so a rejected call leaves out null.
    out = nullptr;
    if (onsets == nullptr || beats == nullptr || sampleRate < 1)
        return kaDENZ::kInvalidParamError;
    return tezCreateInstance(out, kTezCreationCodes,
                             [&] { return std::make_unique<CBeatTrack>(onsets, beats, bpm, sampleRate); });
}

int CBeatTrackIf::DestroyInstance(CBeatTrackIf*& tracker)
{
    return tezDestroyInstance(tracker, kaDENZ::kInvalidParamError);
}

CBeatTrack::CBeatTrack(CBeatMarksIf* onsets, CBeatMarksIf* beats, float bpm, int sampleRate)
    : m_pOnsets(onsets), m_pBeats(beats), m_fSampleRate((float) sampleRate), m_fInitialTempo(bpm)
{
}

int CBeatTrack::lastOnset() const
{
    return m_pOnsets->GetLastMark();
}

// NaN is refused untouched; other values are clamped, and the tatum is unusable only when the
// clamp stays below one sample, which needs a sample rate under about 13.
bool CBeatTrack::limitTatum(float& tatum) const
{
    if (std::isnan(tatum))
        return false;
    const float shortest = 30.0f * m_fSampleRate / kHighestTempo;
    const float longest = 30.0f * m_fSampleRate / kLowestTempo;
    tatum = std::min(std::max(tatum, shortest), longest);
    return tatum >= 1.0f;
}

// Scans the current grid, which may be a restored state: strict > keeps the first largest factor,
// and the first factor 1 and factor 1.5 are kept.
void CBeatTrack::recordSpecialHypotheses()
{
    m_iMaxFactorIdx = 0;
    m_iRefIdx = -1;
    m_iFactor15Idx = -1;
    for (int i = 0; i < kNumHypotheses; ++i)
    {
        if (m_aGrid[i].fFactor > m_aGrid[m_iMaxFactorIdx].fFactor)
            m_iMaxFactorIdx = i;
        if (m_aGrid[i].fFactor == 1.0f && m_iRefIdx < 0)
            m_iRefIdx = i;
        if (m_aGrid[i].fFactor == 1.5f && m_iFactor15Idx < 0)
            m_iFactor15Idx = i;
    }
    // A state without a factor-1 hypothesis (never written by this tracker) keeps the usual slots.
    if (m_iRefIdx < 0)
        m_iRefIdx = 2;
    if (m_iFactor15Idx < 0)
        m_iFactor15Idx = 6;
}

void CBeatTrack::initialise()
{
    const int numOnsets = m_pOnsets->GetNumOfMarks();
    // The tempo guess reads GetDist(0) to GetDist(5).
    if (numOnsets < 6)
        return;
    const float fs = m_fSampleRate;
    float tatum = 0.0f;
    float startScore = 0.4f;
    if (m_fInitialTempo != 0.0f)
    {
        tatum = 30.0f * fs / m_fInitialTempo;
    }
    else
    {
        tatum = (float) m_pOnsets->GetDist(0);
        // Adds further distances, up to six in total, while the tatum tempo is above 180. For
        // example, at 44100 a first distance of 11025 gives 120 and stops at once.
        for (int k = 1; k < 6 && 30.0f * fs / tatum > 180.0f; ++k)
            tatum += (float) m_pOnsets->GetDist(k);
        // Coincident onsets would give no tatum at all; the limit below takes over.
        if (tatum >= 1.0f)
        {
            // Doubling and floored halving bring the tempo into 80..200 before the clamp.
            while (30.0f * fs / tatum > 200.0f)
                tatum *= 2.0f;
            while (30.0f * fs / tatum < 80.0f)
                tatum = std::floor(tatum * 0.5f);
        }
        const float second = (float) m_pOnsets->GetDist(1);
        // For example, distances 5000 and 4000 give 0.25, and 6000 and 4000 give 0.5, capped to
        // 0.4.
        startScore = second > 0.0f ? std::min(0.4f, fractionalPart((float) m_pOnsets->GetDist(0) / second)) : 0.4f;
    }
    if (! limitTatum(tatum))
        return;

    const float first = (float) m_pOnsets->GetMark(0);
    for (int i = 0; i < kNumHypotheses; ++i)
    {
        stBeatGrid& h = m_aGrid[i];
        h.iMarkIdx = 0;
        h.fFactor = kFactors[i];
        h.fInvFactor = 1.0f / kFactors[i];
        h.fPosition = first;
        h.fPeriod = kFactors[i] * tatum;
        h.fNextPos = first + h.fPeriod;
        // Every hypothesis stores the tempo of the tatum, not of its own period.
        h.fTempo = 30.0f * fs / tatum;
        h.fScore = startScore;
        h.fMatch = 0.0f;
    }
    m_iRefIdx = 2;
    m_iMaxFactorIdx = 4;
    m_iFactor15Idx = 6;
    m_bInitialised = true;
    m_iStepCount = 0;
}

CBeatTrack::Winner CBeatTrack::findBest(int reachedIdx, Direction direction)
{
    float smoothing = 0.98f;
    if (m_iAdaptTempo != 0)
    {
        // With adaptation, reference tempos below 140 smooth less. At 120, b = 0.5 and smoothing
        // is 0.955; at 100 it would be 0.88, raised to 0.9.
        const float b = std::max(0.0f, 140.0f - m_aGrid[m_iRefIdx].fTempo) / 40.0f;
        smoothing = std::max(0.9f, 0.98f - 0.1f * b * b);
    }
    const float refPeriod = m_aGrid[m_iRefIdx].fPeriod;
    Winner winner;
    for (int i = 0; i < kNumHypotheses; ++i)
    {
        stBeatGrid& h = m_aGrid[i];
        const int predicted = (int) std::floor(h.fNextPos);
        // Forward search starts at the reached onset; backward search looks through the whole
        // list.
        const int onsetIdx = m_pOnsets->GetClosestMarkIdx(direction == Direction::forward ? reachedIdx : 0, predicted);
        if (onsetIdx < 0)
            continue;
        const float deviation = (float) m_pOnsets->GetMark(onsetIdx) - h.fNextPos;
        const float absDeviation = std::fabs(deviation);
        float match = 0.0f;
        // Only an onset closer than both the reference period and this hypothesis's period counts;
        // otherwise match is 0 and the score decays toward it.
        if (absDeviation < refPeriod && absDeviation < h.fPeriod)
        {
            const float closeness = 1.0f - absDeviation / h.fPeriod;
            const float q =
                (m_pOnsets->GetTransitionEnergy(onsetIdx) * m_fEnergyWeight + (1.0f - m_fEnergyWeight)) * closeness;
            int exponent2 = 0;
            // The binary exponent of q times m_fExponent estimates the magnitude of the power;
            // from 1000 on, the power is not computed and match is kTiny.
            std::frexp(q, &exponent2);
            if (std::fabs((float) exponent2 * m_fExponent) >= 1000.0f)
                match = kTiny;
            else
                match = std::max(kTiny, std::pow(q, m_fExponent));
        }
        h.fMatch = match;
        h.fScore = match * (1.0f - smoothing) + h.fScore * smoothing;
        if (i == m_iRefIdx)
            m_iCurrentOnsetIdx = onsetIdx;
        // A winner must land on an onset beyond the one already reached, so a step never matches
        // the same onset twice.
        const bool advances = direction == Direction::forward ? onsetIdx > reachedIdx : onsetIdx < reachedIdx;
        if (advances && h.fScore > winner.score)
        {
            winner.found = true;
            winner.hypothesis = i;
            winner.score = h.fScore;
            // The sign is flipped backwards, so in both directions a prediction that fell short of
            // its onset lengthens the tatum.
            winner.signedDeviation = direction == Direction::forward ? deviation : -deviation;
            winner.absDeviation = absDeviation;
        }
        h.iMarkIdx = onsetIdx;
    }
    // Without an advancing onset the largest factor wins with zeros, so the step makes no jump and
    // only a kTiny correction.
    if (! winner.found)
    {
        winner.hypothesis = m_iMaxFactorIdx;
        winner.score = 0.0f;
        winner.signedDeviation = 0.0f;
        winner.absDeviation = 0.0f;
    }
    return winner;
}

// previous is GetDist(j - 1) + 1 and next is GetDist(j). For example, 999, 3000 and t 1102.5 give
// (3000 + 1102.5 + 1) / 1000 = 4.1 > 2, so the weight is 1.
float CBeatTrack::onsetWeight(int j, float t) const
{
    const float previous = (float) m_pOnsets->GetDist(j - 1) + 1.0f;
    const float next = (float) m_pOnsets->GetDist(j);
    if ((next + t + 1.0f) / previous > 2.0f)
        return 1.0f;
    if ((next - 2.0f * t + 1.0f) / previous > 1.0f)
        return 0.5f;
    return 0.25f;
}

float CBeatTrack::weightedCurrentEnergy() const
{
    const int j = m_iCurrentOnsetIdx;
    // Zero when there is no valid current onset, or when the reference sits half a period or more
    // away from it.
    if (j < 0 || j >= m_pOnsets->GetNumOfMarks())
        return 0.0f;
    const stBeatGrid& ref = m_aGrid[m_iRefIdx];
    if (std::fabs(ref.fPosition - (float) m_pOnsets->GetMark(j)) >= 0.5f * ref.fPeriod)
        return 0.0f;
    return m_pOnsets->GetTransitionEnergy(j) * onsetWeight(j, m_fSampleRate * 0.025f);
}

bool CBeatTrack::update(const Winner& winner, float correction, bool jump, Direction direction)
{
    const float sign = direction == Direction::forward ? 1.0f : -1.0f;
    const stBeatGrid& best = m_aGrid[winner.hypothesis];
    const float fs30 = 30.0f * m_fSampleRate;
    // A jump restarts every hypothesis at the floored prediction of the reference, with the
    // winner's tempo taken over unsmoothed.
    if (jump)
    {
        const float position = std::floor(m_aGrid[m_iRefIdx].fNextPos);
        float tatum = fs30 / best.fTempo;
        if (! limitTatum(tatum))
            return false;
        for (stBeatGrid& h : m_aGrid)
        {
            h.fPosition = position;
            h.fPeriod = h.fFactor * tatum;
            h.fTempo = fs30 / tatum;
            h.fNextPos = position + sign * h.fPeriod;
        }
        return true;
    }

    const float tatumEstimate = std::floor(best.fPeriod * best.fInvFactor);
    // The common position moves one floored tatum past the winner's position, in the pass's
    // direction.
    const float position = std::floor(best.fPosition + sign * tatumEstimate);
    float smoothing = 0.9f;
    if (m_iAdaptTempo != 0)
    {
        const float slow = 0.0039f * std::max(0.0f, 160.0f - best.fTempo);
        // At tempo 100 this gives 0.7 + 0.234² ≈ 0.755, and from 160 upward exactly 0.7, so slower
        // tempos follow new estimates less quickly.
        smoothing = 0.7f + slow * slow;
    }
    float tatum = tatumEstimate + correction;
    if (! limitTatum(tatum))
        return false;
    for (stBeatGrid& h : m_aGrid)
    {
        h.fPosition = position;
        h.fPeriod = h.fFactor * tatum;
        h.fTempo = (fs30 / tatum) * (1.0f - smoothing) + h.fTempo * smoothing;
        h.fNextPos = position + sign * h.fPeriod;
    }
    return true;
}

bool CBeatTrack::followWinner(const Winner& winner, Direction direction)
{
    const stBeatGrid& best = m_aGrid[winner.hypothesis];
    const float inv = best.fInvFactor;
    // Score 0.5 allows a deviation of 0.1 tatum; with a tatum of 22050 that is 2205 samples before
    // a jump.
    const float tolerance = winner.score > 0.2f ? 0.05f / winner.score : 0.25f;
    const float tatumEstimate = std::floor(best.fPeriod * inv);
    // Weighted by the winner's score and match, as in the preparatory pass: a winner
    // whose prediction met no onset must not throw away the tatum's corrections.
    float absCorrection = std::floor(inv * winner.absDeviation * winner.score * best.fMatch);
    if (std::fabs(absCorrection) < kSmallestNormal)
        absCorrection = 0.0f;
    const float refScore = m_aGrid[m_iRefIdx].fScore;
    // The exponent moves toward 0.1 * stiffness / (1 - refScore)², keeping 0.9 of its old value
    // and stopping at 50. With refScore 0.9 the target is ten times the stiffness.
    m_fExponent = std::min(50.0f, 0.1f * m_fStiffness / ((1.0f - refScore) * (1.0f - refScore)) + 0.9f * m_fExponent);
    // Unlike absCorrection this is not floored; it keeps at least kTiny with the sign of the
    // deviation.
    float correction = winner.score * inv * winner.signedDeviation * best.fMatch;
    if (std::fabs(correction) < kTiny)
        correction = std::copysign(kTiny, winner.signedDeviation);
    return update(winner, correction, absCorrection > tolerance * tatumEstimate, direction);
}

void CBeatTrack::ProcessData()
{
    if (! m_bInitialised)
        return;
    const float last = (float) lastOnset();
    // Each step first writes the reference mark. Its confidence, score^(1/exponent), undoes the
    // power taken on the matches; a failed update ends the pass without the closing mark.
    while (m_aGrid[m_iRefIdx].fNextPos < last)
    {
        const stBeatGrid& ref = m_aGrid[m_iRefIdx];
        ++m_iStepCount;
        m_pBeats->AddMark((int) std::floor(ref.fPosition), weightedCurrentEnergy(), ref.fTempo,
                          std::pow(ref.fScore, 1.0f / m_fExponent));

        const Winner winner = findBest(m_aGrid[m_iRefIdx].iMarkIdx, Direction::forward);
        if (! followWinner(winner, Direction::forward))
            return;
    }
    const stBeatGrid& ref = m_aGrid[m_iRefIdx];
    // The closing mark takes the current onset's energy, clamped at 0.
    m_pBeats->AddMark((int) std::floor(ref.fPosition),
                      std::max(0.0f, m_pOnsets->GetTransitionEnergy(m_iCurrentOnsetIdx)), ref.fTempo,
                      std::pow(ref.fScore, 1.0f / m_fExponent));
}

void CBeatTrack::ProcessDataBkwd()
{
    if (! m_bInitialised)
        return;
    const int lastIdx = m_pOnsets->GetNumOfMarks() - 1;
    m_iCurrentOnsetIdx = lastIdx;
    // The reference steps back one period and every prediction three periods, which leaves the
    // reference's next pulse about one period before its new position.
    const float refStep = std::floor(m_aGrid[m_iRefIdx].fPeriod);
    for (stBeatGrid& h : m_aGrid)
    {
        h.iMarkIdx = lastIdx;
        h.fPosition -= refStep;
        h.fNextPos -= std::floor(3.0f * h.fPeriod);
    }

    while (std::floor(m_aGrid[m_iRefIdx].fPosition) >= 0.0f)
    {
        const stBeatGrid& ref = m_aGrid[m_iRefIdx];
        // Inserting at index 0 keeps the marks in ascending order.
        m_pBeats->InsertMark(0, (int) std::floor(ref.fPosition), weightedCurrentEnergy(), ref.fTempo,
                             std::pow(ref.fScore, 1.0f / m_fExponent));

        const Winner winner = findBest(m_aGrid[m_iRefIdx].iMarkIdx, Direction::backward);
        // The reference found no onset in the backward search.
        if (m_iCurrentOnsetIdx == -1)
            break;
        if (! followWinner(winner, Direction::backward))
            break;
    }

    // Continue forwards from the earliest mark written.
    float start = 0.0f;
    stBeatInfoEntry* marks = nullptr;
    m_pBeats->GetMarkBuffer(marks);
    if (m_pBeats->GetNumOfMarks() > 0)
    {
        start = (float) marks[0].iPosition;
    }
    else
    {
        start = m_aGrid[m_iRefIdx].fPosition;
        const float period = m_aGrid[m_iRefIdx].fPeriod;
        // The period >= 1 guard keeps this loop finite.
        while (start < 0.0f && period >= 1.0f)
            start += period;
    }
    placeAll(start, Direction::forward);
}

void CBeatTrack::placeAll(float position, Direction direction)
{
    const float sign = direction == Direction::forward ? 1.0f : -1.0f;
    for (stBeatGrid& h : m_aGrid)
    {
        h.fPosition = position;
        h.fNextPos = position + sign * h.fPeriod;
    }
}

// The first call only initialises and answers 0. Later calls answer -1 when the largest-factor
// prediction already lies at or past the last onset. The pass is driven by that hypothesis, and
// its marks carry the raw match as their confidence.
int CBeatTrack::PreProcessData()
{
    if (! m_bInitialised)
    {
        initialise();
        return 0;
    }
    const float last = (float) lastOnset();
    const int numOnsets = m_pOnsets->GetNumOfMarks();
    if (m_aGrid[m_iMaxFactorIdx].fNextPos >= last)
        return -1;
    while (m_aGrid[m_iMaxFactorIdx].fNextPos < last)
    {
        const stBeatGrid& ref = m_aGrid[m_iRefIdx];
        ++m_iStepCount;
        m_pBeats->AddMark((int) std::floor(ref.fPosition),
                          std::max(0.0f, m_pOnsets->GetTransitionEnergy(m_iCurrentOnsetIdx)), ref.fTempo, ref.fMatch);

        const Winner winner = findBest(m_aGrid[m_iRefIdx].iMarkIdx, Direction::forward);
        const stBeatGrid& best = m_aGrid[winner.hypothesis];
        const float inv = best.fInvFactor;
        const float tolerance = winner.score > 0.2f ? 0.05f / winner.score : 0.25f;
        const float tatumEstimate = std::floor(best.fPeriod * inv);
        const float weightedDeviation = inv * winner.absDeviation * winner.score * best.fMatch;
        // Unlike followWinner, the signed correction is floored and the exponent ignores the
        // stiffness; a jump also resets the exponent to 1.
        float correction = std::floor(winner.signedDeviation * inv * winner.score * best.fMatch);
        if (std::fabs(correction) < kSmallestNormal)
            correction = 0.0f;
        m_fExponent = std::min(50.0f, 0.1f / ((1.0f - winner.score) * (1.0f - winner.score)) + 0.9f * m_fExponent);
        const bool jump = weightedDeviation > tolerance * tatumEstimate;
        if (jump)
            m_fExponent = 1.0f;
        if (! update(winner, correction, jump, Direction::forward))
            return 0;
        // Stops once the largest factor has reached the last onset.
        if (m_aGrid[m_iMaxFactorIdx].iMarkIdx + 1 >= numOnsets)
            break;
    }
    return 0;
}

int CBeatTrack::GetState(stBeatGrid** out, float* exponent)
{
    // A pointer into the tracker's own array, valid only while the tracker lives.
    if (out != nullptr)
        *out = m_aGrid;
    if (exponent != nullptr)
        *exponent = m_fExponent;
    return kNumHypotheses;
}

void CBeatTrack::seed(float bpm, const stBeatGrid* state, float exponent)
{
    if (state != nullptr)
        std::copy(state, state + kNumHypotheses, m_aGrid);
    m_fExponent = exponent;
    if (bpm != 0.0f)
    {
        float tatum = 30.0f * m_fSampleRate / bpm;
        // Clamped without a check here; the range check at the end of seed catches an unusable
        // tatum.
        limitTatum(tatum);
        for (stBeatGrid& h : m_aGrid)
        {
            h.fPeriod = h.fFactor * tatum;
            h.fTempo = 30.0f * m_fSampleRate / tatum;
        }
    }
    recordSpecialHypotheses();
    // A state from before initialisation carries no factors: rebuild them.
    if (m_aGrid[m_iMaxFactorIdx].fFactor <= 0.0f)
    {
        for (int i = 0; i < kNumHypotheses; ++i)
        {
            m_aGrid[i].fFactor = kFactors[i];
            m_aGrid[i].fInvFactor = 1.0f / kFactors[i];
        }
        recordSpecialHypotheses();
    }
    // Keep the common tatum inside the usable range, whatever the state held.
    const stBeatGrid& ref = m_aGrid[m_iRefIdx];
    float tatum = ref.fPeriod / ref.fFactor;
    const float given = tatum;
    if (! limitTatum(tatum))
        tatum = 30.0f * m_fSampleRate / 120.0f;
    if (tatum != given)
    {
        for (stBeatGrid& h : m_aGrid)
        {
            h.fPeriod = h.fFactor * tatum;
            h.fTempo = 30.0f * m_fSampleRate / tatum;
        }
    }
}

int CBeatTrack::chooseStart(int startPos, bool moveInside)
{
    const int numOnsets = m_pOnsets->GetNumOfMarks();
    if (numOnsets == 0)
        return startPos;
    // A nonzero start strictly inside the onsets stays unless moveInside is set; otherwise it
    // moves to the closest onset, or to the last onset when none is found.
    if (startPos != 0)
    {
        const bool inside = startPos > 0 && startPos < lastOnset();
        if (inside && ! moveInside)
            return startPos;
        int closest = m_pOnsets->GetClosestMarkIdx(0, startPos);
        if (closest < 0)
            closest = numOnsets - 1;
        return m_pOnsets->GetMark(closest);
    }
    // With 100 onsets, indices 5..25 compete on energy times onsetWeight.
    const int from = (int) std::floor(0.05f * (float) numOnsets);
    const int to = std::min(numOnsets - 1, (int) std::floor(0.25f * (float) numOnsets));
    const float t = m_fSampleRate * 0.025f;
    int best = from;
    float bestEnergy = -1.0f;
    for (int j = from; j <= to; ++j)
    {
        const float energy = m_pOnsets->GetTransitionEnergy(j) * onsetWeight(j, t);
        if (energy > bestEnergy)
        {
            bestEnergy = energy;
            best = j;
        }
    }
    return m_pOnsets->GetMark(best);
}

void CBeatTrack::Reset(float bpm, const stBeatGrid* state, float exponent, int startPos, int snap)
{
    seed(bpm, state, exponent);
    const float start = (float) chooseStart(startPos, snap != 0);

    // Regularity of the onsets decides how stiffly the tracker follows them.
    const int numOnsets = m_pOnsets->GetNumOfMarks();
    float sumOfDistances = 0.0f;
    for (int i = 0; i < numOnsets; ++i)
    {
        const int distance = m_pOnsets->GetDist(i);
        if (distance > 0)
            sumOfDistances += (float) distance;
    }
    // m compares the mean positive onset distance with the reference period; the squares use the
    // truncated mean and every distance.
    const float meanDistance = sumOfDistances / (float) std::max(1, numOnsets);
    const int meanInt = (int) meanDistance;
    float sumOfSquares = 0.0f;
    for (int i = 0; i < numOnsets; ++i)
    {
        const float d = (float) (m_pOnsets->GetDist(i) - meanInt);
        sumOfSquares += d * d;
    }
    const float period = std::max(1.0f, m_aGrid[m_iRefIdx].fPeriod);
    const float m = meanDistance / period;
    const float sigma = std::sqrt(sumOfSquares) / (float) std::max(1, numOnsets) / period;
    float limited = m;
    float base = 0.5f;
    bool limit = true;
    if (snap == 0)
    {
        // Without snap, m below 1 maps to 1 + (1 - m) / 4, so 0.5 gives 1.125. The stiffness is
        // then max(1, 10^min(limited, 2) * 0.5); m = 2 gives 50.
        limited = m < 1.0f ? (1.0f - m) * 0.25f + 1.0f : m;
    }
    else
    {
        const float nearest = std::floor(m + 0.5f);
        // Onsets that are very even, or whose m lies within 10% of a whole number, get base 2;
        // irregular ones get a fixed stiffness of 5.
        if (sigma < 0.015f || (nearest > 0.0f && std::fabs(m / nearest - 1.0f) < 0.1f))
        {
            base = 2.0f;
        }
        else
        {
            m_fStiffness = 5.0f;
            limit = false;
        }
    }
    if (limit)
    {
        limited = std::min(limited, 2.0f);
        m_fStiffness = std::max(1.0f, std::pow(10.0f, limited) * base);
    }
    // The starting score rises as limited nears a whole number: 1.125 gives 0.875, and an exact
    // integer gives the cap of 0.95.
    const float score = std::min(0.95f, 1.0f - std::fabs(limited - std::floor(0.5f + limited)));
    for (stBeatGrid& h : m_aGrid)
    {
        h.fPosition = start;
        h.fNextPos = start + h.fPeriod;
        h.fMatch = 0.0f;
        h.iMarkIdx = 0;
        h.fScore = score;
    }
    m_iStepCount = 0;
    m_iCurrentOnsetIdx = 0;
    m_bInitialised = true;
}

void CBeatTrack::Reset(float bpm, float stiffness, const stBeatGrid* state, float exponent, int startPos)
{
    seed(bpm, state, exponent);
    const float start = (float) chooseStart(startPos, false);
    // Scores are left as seeded, and the stiffness is at least 0.01.
    m_fStiffness = std::max(0.01f, stiffness);
    for (stBeatGrid& h : m_aGrid)
    {
        h.fPosition = start;
        h.fNextPos = start + h.fPeriod;
        h.fMatch = 0.0f;
        h.iMarkIdx = 0;
    }
    m_iStepCount = 0;
    m_iCurrentOnsetIdx = 0;
    m_bInitialised = true;
}

int CBeatTrack::GetOnsetOffset(int n) const
{
    // n below 1 answers phase 0.
    if (n < 1)
        return 0;
    stBeatInfoEntry* marks = nullptr;
    m_pBeats->GetMarkBuffer(marks);
    const int numMarks = m_pBeats->GetNumOfMarks();
    int bestPhase = 0;
    float bestSum = 0.0f;
    for (int phase = 0; phase < n; ++phase)
    {
        float sum = 0.0f;
        for (int i = phase; i < numMarks; i += n)
            sum += marks[i].fEnergy * marks[i].fConfidence;
        // Strict > keeps the smaller phase on ties, and phase 0 when no sum is positive.
        if (sum > bestSum)
        {
            bestSum = sum;
            bestPhase = phase;
        }
    }
    return bestPhase;
}

void CBeatTrack::SetUseEnergyRatio(float weight)
{
    m_fEnergyWeight = weight;
}

void CBeatTrack::SetBPMAdapt(int on)
{
    // Nonzero makes findBest and update derive their smoothing from the tempo.
    m_iAdaptTempo = on;
}
