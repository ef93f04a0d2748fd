#include "chord_engine/Viterbi.h"

#include "dsp/tezVecLib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
void checkSize(int value, const char* name)
{
    if (value < 0)
        throw std::invalid_argument(std::string("Viterbi: got ") + name + " " + std::to_string(value)
                                    + ", but it can not be < 0");
}

// Largest of values[begin .. end-1], -1 for none; four independent maxima run side by side.
float largestValue(const float* values, int begin, int end)
{
    float lanes[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    int i = begin;
    for (; i + 4 <= end; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = values[i + lane] > lanes[lane] ? values[i + lane] : lanes[lane];
    for (; i < end; ++i)
        lanes[0] = values[i] > lanes[0] ? values[i] : lanes[0];
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

bool isFiniteAndNotNegative(float x)
{
    return x >= 0.0f && x <= 3.402823466e38f;
}

// Products at or above this are normal floats far from the subnormal range, so two
// factors that differ by more than a few ulps can not round to the same product.
const float kSmallestSafeProduct = 7.8886091e-31f; // 2^-100

// Relative distance below the largest factor within which products may still tie.
const float kTieMargin = 1.0f - 1.0f / 65536.0f;
} // namespace

Viterbi::Viterbi(int numStates, int numFrames, int observationSize, bool normalise)
{
    reset(numStates, numFrames, observationSize, normalise);
}

void Viterbi::reset(int numStates, int numFrames, int observationSize, bool normalise)
{
    checkSize(numStates, "numStates");
    checkSize(numFrames, "numFrames");
    checkSize(observationSize, "observationSize");
    if (numStates > 0 && numFrames > INT_MAX / numStates)
        throw std::bad_alloc();

    m_bProcessed = false;
    m_bUseFrameDescriptions = true;
    m_bKeepStateProbabilities = false;
    m_iNumStates = 0;
    m_iNumFrames = 0;
    m_iObservationSize = 0;
    // process() writes every row it later reads, so the large matrices are not cleared.
    const int numValues = numFrames * numStates;
    const bool narrow = numStates <= kMostNarrowStates;
    const int backPointersHeld = narrow ? m_NarrowBackPointers.size() : m_WideBackPointers.size();
    m_pObservations = nullptr;
    m_pEmission = nullptr;
    m_pFrameEmissions = nullptr;
    if (backPointersHeld < numValues)
    {
        // All go first, so that the old and the new ones are never held together.
        m_NarrowBackPointers.free();
        m_WideBackPointers.free();
        if (narrow)
            m_NarrowBackPointers.allocate(numValues, false);
        else
            m_WideBackPointers.allocate(numValues, false);
    }
    m_BackPointerRow.allocate(numFrames);
    m_Emissions.allocate(numStates);
    m_FrameBackPointers.allocate(numStates);
    m_StartProbabilities.allocate(numStates);
    m_StartProbabilities.fill(1.0f);
    m_Observation.allocate(observationSize);
    m_Work.allocate(numStates);
    m_Scaled.allocate(numStates);
    m_Candidates.allocate(numStates);
    m_RunnerUpCandidates.allocate(numStates);

    m_iNumStates = numStates;
    m_iNumFrames = numFrames;
    m_iObservationSize = observationSize;
    m_bNormalise = normalise;
}

void Viterbi::setStartProbabilities(const Vector<float>& startProbabilities)
{
    m_StartProbabilities.copyFrom(startProbabilities);
}

bool Viterbi::process(const CTimeSeries<float>& observations, Obs2Emission& emission, StateTransition& transition)
{
    if (observations.getNumFrames() > 0 && observations.getDimension() < m_iObservationSize)
        return false;
    if (observations.getNumFrames() < m_iNumFrames)
        m_iNumFrames = observations.getNumFrames();

    const int numStates = m_iNumStates;
    const int numFrames = m_iNumFrames;
    const int numStateRows = m_bKeepStateProbabilities ? numFrames : 2;
    if (m_StateProbabilities.size() < numStateRows * numStates
        || (! m_bKeepStateProbabilities && m_StateProbabilities.size() > numStateRows * numStates))
        m_StateProbabilities.allocate(numStateRows * numStates, false);

    m_pObservations = &observations;
    m_pEmission = &emission;
    m_pFrameEmissions = dynamic_cast<FrameEmissions*>(&emission);

    if (numFrames > 0 && numStates > 0)
    {
        float* w = m_Work.data();
        emissionsOf(0, w);
        normaliseInPlace(w);
        float* first = stateRow(0);
        for (int state = 0; state < numStates; ++state)
            first[state] = w[state] * m_StartProbabilities[state];
    }

    auto* frameDescriptions = m_bUseFrameDescriptions ? dynamic_cast<UniformFrameTransitions*>(&transition) : nullptr;
    int numRows = 0;

    for (int frame = 1; frame < numFrames && numStates > 0; ++frame)
    {
        float* w = m_Work.data();
        emissionsOf(frame, w);
        normaliseInPlace(w);

        auto kind = UniformFrameTransitions::kGeneral;
        float stayProbability = 0.0f;
        float changeProbability = 0.0f;
        if (frameDescriptions != nullptr)
            kind = frameDescriptions->describeFrame(frame, stayProbability, changeProbability);

        // The shortcuts rely on every product being a finite, non-negative float.
        const float* previous = stateRow(frame - 1);
        if (kind != UniformFrameTransitions::kGeneral
            && ! (isUsableForShortcut(previous) && isUsableForShortcut(w) && isFiniteAndNotNegative(stayProbability)
                  && isFiniteAndNotNegative(changeProbability)))
            kind = UniformFrameTransitions::kGeneral;

        if (kind == UniformFrameTransitions::kStayOnly)
            decodeStayOnlyFrame(frame, w);
        else if (kind == UniformFrameTransitions::kStayOrChange)
            decodeStayOrChangeFrame(frame, w, stayProbability, changeProbability);
        else if (kind == UniformFrameTransitions::kStayOrWeightedChange)
            decodeWeightedChangeFrame(frame, w, stayProbability, changeProbability,
                                      frameDescriptions->changeWeights(frame));
        else
            decodeFrameByAskingEveryTransition(frame, w, transition);

        const int* frameBackPointers = m_FrameBackPointers.data();
        int changes = 0;
        for (int state = 0; state < numStates; ++state)
            changes |= frameBackPointers[state] != state ? 1 : 0;
        if (changes == 0)
            m_BackPointerRow[frame] = -1;
        else
        {
            const int row = numRows++;
            m_BackPointerRow[frame] = row;
            if (numStates <= kMostNarrowStates)
            {
                uint16_t* to = m_NarrowBackPointers.data() + row * numStates;
                for (int state = 0; state < numStates; ++state)
                    to[state] = static_cast<uint16_t>(frameBackPointers[state]);
            }
            else
                std::memcpy(m_WideBackPointers.data() + row * numStates, frameBackPointers,
                            sizeof(int) * static_cast<size_t>(numStates));
        }

        float* current = stateRow(frame);
        bool nonZeroSum = false;
        if (kind == UniformFrameTransitions::kGeneral)
        {
            float plainSum = 0.0f;
            for (int state = 0; state < numStates; ++state)
                plainSum += current[state];
            // In order: only an exactly zero sum counts.
            nonZeroSum = plainSum != 0.0f;
        }
        else
        {
            // The shortcuts give no negative values and no NaN, so their sum is 0 exactly
            // when every value is.
            int nonZero = 0;
            for (int state = 0; state < numStates; ++state)
                nonZero |= current[state] != 0.0f ? 1 : 0;
            nonZeroSum = nonZero != 0;
        }
        if (nonZeroSum)
            normaliseInPlace(current);
        else
            std::memcpy(current, previous, sizeof(float) * static_cast<size_t>(numStates));
    }

    m_bProcessed = true;
    return true;
}

double Viterbi::sumOfMagnitudes(const float* values) const
{
    // Four running sums in double keep the additions independent; each one is exact for
    // values of similar size, so the order hardly ever shows in the float result.
    double sums[4] = { 0.0, 0.0, 0.0, 0.0 };
    int state = 0;
    for (; state + 4 <= m_iNumStates; state += 4)
        for (int lane = 0; lane < 4; ++lane)
            sums[lane] += std::fabs(values[state + lane]);
    for (; state < m_iNumStates; ++state)
        sums[0] += std::fabs(values[state]);
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

void Viterbi::normaliseInPlace(float* values) const
{
    if (! m_bNormalise)
        return;
    const float scale = 1.0f / static_cast<float>(sumOfMagnitudes(values));
    for (int state = 0; state < m_iNumStates; ++state)
        values[state] *= scale;
}

bool Viterbi::isUsableForShortcut(const float* values) const
{
    // Both tests on every value, without a branch between them.
    int usable = 1;
    for (int state = 0; state < m_iNumStates; ++state)
        usable &= (values[state] >= 0.0f ? 1 : 0) & (values[state] <= 3.402823466e38f ? 1 : 0);
    return usable != 0;
}

void Viterbi::decodeFrameByAskingEveryTransition(int frame, const float* emissions, StateTransition& transition)
{
    const int numStates = m_iNumStates;
    const float* previous = stateRow(frame - 1);
    float* current = stateRow(frame);
    int* backPointers = m_FrameBackPointers.data();
    float* candidates = m_Scaled.data();

    for (int to = 0; to < numStates; ++to)
    {
        for (int from = 0; from < numStates; ++from)
            candidates[from] = transition.getProbability(from, to, frame) * previous[from] * emissions[to];
        tezfRealFindMax(candidates, &current[to], &backPointers[to], numStates);
    }
}

// Staying has probability 1 and every change 0: each state can only come from itself.
// Every changing candidate is +0, so when staying gives 0 too the last state wins the tie.
void Viterbi::decodeStayOnlyFrame(int frame, const float* emissions)
{
    const int numStates = m_iNumStates;
    const float* previous = stateRow(frame - 1);
    float* current = stateRow(frame);
    int* backPointers = m_FrameBackPointers.data();

    for (int to = 0; to < numStates; ++to)
    {
        const float stay = 1.0f * previous[to] * emissions[to];
        current[to] = stay;
        backPointers[to] = stay > 0.0f ? to : numStates - 1;
    }
}

// Every change has the same probability, so the best source of a change into state j is
// the best scaled previous probability of another state. Multiplying by emissions[j]
// rounds monotonically but may turn nearby values into ties, which the find-max rule
// settles for the later index; so all values close to the best are kept as candidates
// and compared exactly as the plain evaluation would compare them.
// A change into target j weighs changeProbability x changeWeights[j] whatever its source, so
// the best source of a change is the best previous state other than j: the best one or, for
// j itself, the runner-up. Staying wins ties.
void Viterbi::decodeWeightedChangeFrame(int frame, const float* emissions, float stayProbability,
                                        float changeProbability, const float* changeWeights)
{
    const int numStates = m_iNumStates;
    const float* previous = stateRow(frame - 1);
    float* current = stateRow(frame);
    int* backPointers = m_FrameBackPointers.data();

    int bestIndex = 0;
    for (int from = 1; from < numStates; ++from)
        if (previous[from] > previous[bestIndex])
            bestIndex = from;
    int runnerUpIndex = bestIndex == 0 ? 1 : 0;
    for (int from = 0; from < numStates; ++from)
        if (from != bestIndex && previous[from] > previous[runnerUpIndex])
            runnerUpIndex = from;

    for (int to = 0; to < numStates; ++to)
    {
        const int source = to != bestIndex ? bestIndex : runnerUpIndex;
        const float stay = stayProbability * previous[to];
        const float change = changeProbability * changeWeights[to] * previous[source];
        const bool changes = change > stay;
        current[to] = (changes ? change : stay) * emissions[to];
        backPointers[to] = changes ? source : to;
    }
}

void Viterbi::decodeStayOrChangeFrame(int frame, const float* emissions, float stayProbability, float changeProbability)
{
    const int numStates = m_iNumStates;
    const float* previous = stateRow(frame - 1);
    float* current = stateRow(frame);
    int* backPointers = m_FrameBackPointers.data();
    float* scaled = m_Scaled.data();

    for (int from = 0; from < numStates; ++from)
        scaled[from] = changeProbability * previous[from];
    const float best = largestValue(scaled, 0, numStates);
    int bestIndex = 0;
    while (scaled[bestIndex] != best)
        ++bestIndex;
    const float runnerUp = std::max(largestValue(scaled, 0, bestIndex), largestValue(scaled, bestIndex + 1, numStates));

    // Candidates when the best state is a change source, and when it is the target itself.
    // Counted first; usually each list holds one state, found without building the lists.
    const float bestThreshold = best * kTieMargin;
    const float runnerUpThreshold = runnerUp * kTieMargin;
    int* candidates = m_Candidates.data();
    int* runnerUpCandidates = m_RunnerUpCandidates.data();
    int numCandidates = 0;
    int numRunnerUpCandidates = 0;
    for (int from = 0; from < numStates; ++from)
    {
        numCandidates += scaled[from] >= bestThreshold ? 1 : 0;
        numRunnerUpCandidates += (from != bestIndex) & (scaled[from] >= runnerUpThreshold) ? 1 : 0;
    }
    if (numCandidates == 1)
        candidates[0] = bestIndex;
    else
    {
        // Written unconditionally and counted by the test: no branch to mispredict.
        numCandidates = 0;
        for (int from = 0; from < numStates; ++from)
        {
            candidates[numCandidates] = from;
            numCandidates += scaled[from] >= bestThreshold ? 1 : 0;
        }
    }
    if (numRunnerUpCandidates == 1)
    {
        int from = 0;
        while (! (from != bestIndex && scaled[from] >= runnerUpThreshold))
            ++from;
        runnerUpCandidates[0] = from;
    }
    else
    {
        numRunnerUpCandidates = 0;
        for (int from = 0; from < numStates; ++from)
        {
            runnerUpCandidates[numRunnerUpCandidates] = from;
            numRunnerUpCandidates += (from != bestIndex) & (scaled[from] >= runnerUpThreshold) ? 1 : 0;
        }
    }

    if (numStates < 2 || numCandidates != 1)
    {
        for (int to = 0; to < numStates; ++to)
            decideTarget(to, emissions[to], stayProbability * previous[to] * emissions[to], best, bestIndex, runnerUp,
                         numCandidates, numRunnerUpCandidates, current, backPointers);
        return;
    }

    // The usual frame: the best state alone is a candidate, so every other target's best
    // change comes from it, and the comparison with staying needs no branches.
    int numUnsafe = 0;
    for (int to = 0; to < numStates; ++to)
    {
        const float w = emissions[to];
        const float stay = stayProbability * previous[to] * w;
        const float change = best * w;
        const bool zero = w == 0.0f;
        const bool stays = stay > change;
        const bool changes = stay < change;
        const int tieWinner = to > bestIndex ? to : bestIndex;
        const float value = changes ? change : stay;
        const int source = stays ? to : (changes ? bestIndex : tieWinner);
        // Every candidate is +0 when w is: the last state wins the tie.
        current[to] = zero ? 0.0f : value;
        backPointers[to] = zero ? numStates - 1 : source;
        numUnsafe += (! zero) & ! (change >= kSmallestSafeProduct) ? 1 : 0;
    }

    decideTarget(bestIndex, emissions[bestIndex], stayProbability * previous[bestIndex] * emissions[bestIndex], best,
                 bestIndex, runnerUp, numCandidates, numRunnerUpCandidates, current, backPointers);
    if (numUnsafe > 0)
        for (int to = 0; to < numStates; ++to)
        {
            const float w = emissions[to];
            if (w != 0.0f && ! (best * w >= kSmallestSafeProduct))
                decideTarget(to, w, stayProbability * previous[to] * w, best, bestIndex, runnerUp, numCandidates,
                             numRunnerUpCandidates, current, backPointers);
        }
}

// Best predecessor of one target in a stay-or-change frame, from the candidate lists or,
// where the products come near the subnormal range, from all states.
void Viterbi::decideTarget(int to, float w, float stay, float best, int bestIndex, float runnerUp, int numCandidates,
                           int numRunnerUpCandidates, float* current, int* backPointers) const
{
    const int numStates = m_iNumStates;
    const float* scaled = m_Scaled.data();
    if (w == 0.0f)
    {
        // Every candidate is +0: the last state wins the tie.
        current[to] = 0.0f;
        backPointers[to] = numStates - 1;
        return;
    }

    float changeValue = -1.0f;
    int changeIndex = -1;
    const auto consider = [&](int from) {
        if (from == to)
            return;
        const float value = scaled[from] * w;
        if (value >= changeValue)
        {
            changeValue = value;
            changeIndex = from;
        }
    };
    const bool bestIsTarget = to == bestIndex;
    const float topFactor = bestIsTarget ? runnerUp : best;
    if (numStates > 1 && topFactor * w >= kSmallestSafeProduct)
    {
        const int* list = bestIsTarget ? m_RunnerUpCandidates.data() : m_Candidates.data();
        const int count = bestIsTarget ? numRunnerUpCandidates : numCandidates;
        for (int c = 0; c < count; ++c)
            consider(list[c]);
    }
    else
    {
        for (int from = 0; from < numStates; ++from)
            consider(from);
    }

    if (changeIndex < 0 || stay > changeValue)
    {
        current[to] = stay;
        backPointers[to] = to;
    }
    else if (stay < changeValue)
    {
        current[to] = changeValue;
        backPointers[to] = changeIndex;
    }
    else
    {
        current[to] = stay;
        backPointers[to] = to > changeIndex ? to : changeIndex;
    }
}

bool Viterbi::getPath(Vector<int>& path) const
{
    if (! m_bProcessed)
        return false;
    if (path.size() != m_iNumFrames)
        path.allocate(m_iNumFrames);
    if (m_iNumFrames == 0 || m_iNumStates == 0)
        return true;

    float bestValue = 0.0f;
    int state = 0;
    tezfRealFindMax(stateRow(m_iNumFrames - 1), &bestValue, &state, m_iNumStates);
    path[m_iNumFrames - 1] = state;
    for (int frame = m_iNumFrames - 1; frame > 0; --frame)
    {
        state = backPointer(frame, state);
        path[frame - 1] = state;
    }
    return true;
}

float* Viterbi::stateRow(int frame)
{
    return m_StateProbabilities.data() + (m_bKeepStateProbabilities ? frame : frame & 1) * m_iNumStates;
}

const float* Viterbi::stateRow(int frame) const
{
    return m_StateProbabilities.data() + (m_bKeepStateProbabilities ? frame : frame & 1) * m_iNumStates;
}

int Viterbi::backPointer(int frame, int state) const
{
    const int row = m_BackPointerRow[frame];
    if (row < 0)
        return state;
    const int at = row * m_iNumStates + state;
    return m_iNumStates <= kMostNarrowStates ? static_cast<int>(m_NarrowBackPointers[at]) : m_WideBackPointers[at];
}

std::vector<Viterbi::StateSequenceElement> Viterbi::getStateSequence() const
{
    std::vector<StateSequenceElement> runs;
    Vector<int> path;
    if (! getPath(path))
        return runs;
    for (int frame = 0; frame < path.size(); ++frame)
    {
        if (runs.empty() || runs.back().iState != path[frame])
            runs.push_back(StateSequenceElement { frame, 1, path[frame] });
        else
            ++runs.back().iNumFrames;
    }
    return runs;
}

void Viterbi::emissionsOf(int frame, float* out) const
{
    if (m_iObservationSize > 0)
        std::memcpy(m_Observation.data(), m_pObservations->getFrame(frame),
                    sizeof(float) * static_cast<size_t>(m_iObservationSize));
    if (m_pFrameEmissions != nullptr)
        m_pFrameEmissions->getProbabilities(frame, m_Observation, out);
    else
        for (int state = 0; state < m_iNumStates; ++state)
            out[state] = m_pEmission->getProbability(state, frame, m_Observation);
}

float Viterbi::getEmission(int frame, int state) const
{
    emissionsOf(frame, m_Emissions.data());
    return m_Emissions[state];
}

float Viterbi::getAverageEmissionProbability(const StateSequenceElement& run) const
{
    if (run.iNumFrames < 1)
        return 0.0f;
    float sumOfLogs = 0.0f;
    for (int frame = run.iStartFrame; frame < run.iStartFrame + run.iNumFrames; ++frame)
        sumOfLogs += std::log(getEmission(frame, run.iState));
    return std::exp(sumOfLogs / static_cast<float>(run.iNumFrames));
}

void Viterbi::getAverageEmissionProbabilities(int startFrame, int numFrames, float* averages, float* sumsOfLogs) const
{
    const int numStates = m_iNumStates;
    for (int state = 0; state < numStates; ++state)
        sumsOfLogs[state] = 0.0f;
    // Frame by frame over all states: each state still sums its frames in order.
    for (int frame = startFrame; frame < startFrame + numFrames; ++frame)
    {
        emissionsOf(frame, m_Emissions.data());
        const float* emissions = m_Emissions.data();
        for (int state = 0; state < numStates; ++state)
            sumsOfLogs[state] += std::log(emissions[state]);
    }
    for (int state = 0; state < numStates; ++state)
        averages[state] = numFrames < 1 ? 0.0f : std::exp(sumsOfLogs[state] / static_cast<float>(numFrames));
}

void Viterbi::getStateProbabilities(float** rows) const
{
    for (int frame = 0; frame < m_iNumFrames; ++frame)
    {
        if (m_iNumStates < 1)
            continue;
        if (m_bProcessed && m_bKeepStateProbabilities)
            std::memcpy(rows[frame], stateRow(frame), sizeof(float) * static_cast<size_t>(m_iNumStates));
        else
            std::memset(rows[frame], 0, sizeof(float) * static_cast<size_t>(m_iNumStates));
    }
}
