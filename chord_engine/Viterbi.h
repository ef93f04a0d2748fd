#pragma once

#include "chord_engine/CTimeSeries.h"
#include "dsp/Vector.h"

#include <cstdint>
#include <vector>

// Most likely state path of a hidden Markov model with time-dependent transitions
// (Rabiner, "A tutorial on hidden Markov models", 1989, section III.B), in the linear
// domain: each frame's emission vector and state-probability vector are scaled to unit L1
// norm to stay in range. Its only large storage is the back pointers of the frames where a
// state may change (one row each; a frame where every state can only stay, as between
// beats, keeps none). The state probabilities are kept for the last two frames only, unless
// asked for all, and the emissions are not kept: the averages ask the emission model again,
// so the observations and the model given to process() must outlive those calls. One
// thread at a time.
class Viterbi
{
public:
    // Probability of one observation frame given a state.
    class Obs2Emission
    {
    public:
        virtual ~Obs2Emission() = default;
        virtual float getProbability(int state, int frame, const Vector<float>& observation) = 0;
    };

    // An emission model may also implement this to give all states of a frame in one call
    // (the same values getProbability would give); process() then uses it.
    class FrameEmissions
    {
    public:
        virtual ~FrameEmissions() = default;
        // Writes the emission of every state for the frame into out.
        virtual void getProbabilities(int frame, const Vector<float>& observation, float* out) = 0;
    };

    // Probability of moving from one state to another at a frame. process() asks for
    // frames 1 .. T-1 in order, and within a frame with the source state running fastest.
    class StateTransition
    {
    public:
        virtual ~StateTransition() = default;
        virtual float getProbability(int fromState, int toState, int frame) = 0;
    };

    // A transition model may also implement this to tell, frame by frame, that all its
    // transitions take one of two values. process() then skips the S x S calls for that
    // frame and gives the same results, bit for bit, as when it asks every transition.
    class UniformFrameTransitions
    {
    public:
        enum FrameKind_t
        {
            kGeneral = 0,      // ask getProbability for every transition
            kStayOnly = 1,     // 1 for staying, 0 for every change
            kStayOrChange = 2, // stayProbability for staying, changeProbability for every change
            // stayProbability for staying, changeProbability x changeWeights(frame)[target]
            // for a change into target
            kStayOrWeightedChange = 3
        };

        virtual ~UniformFrameTransitions() = default;
        // Called once per frame, before any getProbability call for that frame.
        virtual FrameKind_t describeFrame(int frame, float& stayProbability, float& changeProbability) = 0;
        // For kStayOrWeightedChange frames: one finite, non-negative weight per target state.
        virtual const float* changeWeights(int /*frame*/) { return nullptr; }
    };

    // One run of equal states: frames iStartFrame .. iStartFrame + iNumFrames - 1.
    struct StateSequenceElement
    {
        int iStartFrame = 0;
        int iNumFrames = 0;
        int iState = 0;
    };

    // Allocates the matrices for numStates states and up to numFrames frames of
    // observationSize values. Throws std::bad_alloc; sizes below 0 throw
    // std::invalid_argument naming the argument.
    Viterbi(int numStates, int numFrames, int observationSize, bool normalise);
    // Makes this decoder what the constructor with these arguments makes, except that the
    // large matrices are kept when they hold frames x states values already: a re-decode
    // then neither frees nor faults in fresh pages. Throws as the constructor does (and is
    // then left empty, to be reset again before use).
    void reset(int numStates, int numFrames, int observationSize, bool normalise);
    Viterbi(const Viterbi&) = delete;
    Viterbi& operator=(const Viterbi&) = delete;
    virtual ~Viterbi() = default;

    // Copies getNumStates() start probabilities (all 1.0 by default).
    void setStartProbabilities(const Vector<float>& startProbabilities);

    // Decodes the series: frames beyond its length are dropped from the model. Returns
    // false (nothing decoded) when a frame holds fewer values than the observation size.
    // The emission model must give the same values for a frame each time it is asked.
    bool process(const CTimeSeries<float>& observations, Obs2Emission& emission, StateTransition& transition);

    // When false, process() asks the transition model for every transition even if it
    // describes its frames; the results are the same, only slower.
    void setUseFrameDescriptions(bool use) { m_bUseFrameDescriptions = use; }
    // When true, process() keeps every frame's state probabilities for
    // getStateProbabilities (frames x states more memory); off by default.
    void setKeepStateProbabilities(bool keep) { m_bKeepStateProbabilities = keep; }

    // State of every frame; false (path untouched) before process().
    bool getPath(Vector<int>& path) const;
    // Runs of equal states in frame order; empty before process().
    std::vector<StateSequenceElement> getStateSequence() const;
    // Geometric mean of the raw emissions of run.iState over the run's frames (0 when
    // any of them is 0). The run must lie inside the decoded frames.
    float getAverageEmissionProbability(const StateSequenceElement& run) const;
    // getAverageEmissionProbability of every state over frames startFrame ..
    // startFrame + numFrames - 1, into averages (getNumStates() values); sumsOfLogs is
    // scratch of the same size.
    void getAverageEmissionProbabilities(int startFrame, int numFrames, float* averages, float* sumsOfLogs) const;
    // Raw emission of state at frame, as the emission model returns it.
    float getEmission(int frame, int state) const;

    int getNumStates() const { return m_iNumStates; }
    int getObsSeqLenth() const { return m_iNumFrames; }
    // Copies the normalised state probabilities: rows[f] receives getNumStates() values
    // (zeros before process() or when they were not kept, see setKeepStateProbabilities).
    void getStateProbabilities(float** rows) const;

private:
    double sumOfMagnitudes(const float* values) const;
    void normaliseInPlace(float* values) const;
    void decodeFrameByAskingEveryTransition(int frame, const float* emissions, StateTransition& transition);
    void decodeStayOnlyFrame(int frame, const float* emissions);
    void decodeStayOrChangeFrame(int frame, const float* emissions, float stayProbability, float changeProbability);
    void decodeWeightedChangeFrame(int frame, const float* emissions, float stayProbability, float changeProbability,
                                   const float* changeWeights);
    void decideTarget(int to, float w, float stay, float best, int bestIndex, float runnerUp, int numCandidates,
                      int numRunnerUpCandidates, float* current, int* backPointers) const;
    bool isUsableForShortcut(const float* values) const;
    // The raw emissions of every state at frame, from the emission model, into out.
    void emissionsOf(int frame, float* out) const;
    float* stateRow(int frame);
    const float* stateRow(int frame) const;
    int backPointer(int frame, int state) const;

    bool m_bProcessed = false;
    int m_iNumStates = 0;
    int m_iNumFrames = 0;
    int m_iObservationSize = 0;
    bool m_bNormalise = false;
    const CTimeSeries<float>* m_pObservations = nullptr; // of the last process()
    Obs2Emission* m_pEmission = nullptr;
    FrameEmissions* m_pFrameEmissions = nullptr;
    mutable Vector<float> m_Emissions; // one frame's
    // Two rolling rows, or frames x states when kept.
    Vector<float> m_StateProbabilities;
    bool m_bKeepStateProbabilities = false;
    // Back pointer rows, one per frame where some state may change, in frame order: 16
    // bits each while the states fit. Room for every frame is reserved, but only the rows
    // written are ever touched, so between beats no memory is faulted in. m_BackPointerRow
    // gives a frame's row, or -1 where every state came from itself.
    static constexpr int kMostNarrowStates = 65536;
    Vector<uint16_t> m_NarrowBackPointers;
    Vector<int> m_WideBackPointers;
    Vector<int> m_BackPointerRow;
    Vector<int> m_FrameBackPointers;
    Vector<float> m_StartProbabilities;
    mutable Vector<float> m_Observation;
    Vector<float> m_Work;
    // Small per-frame scratch for the shortcuts (states values each).
    Vector<float> m_Scaled;
    Vector<int> m_Candidates;
    Vector<int> m_RunnerUpCandidates;
    bool m_bUseFrameDescriptions = true;
};
