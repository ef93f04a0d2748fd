#pragma once

#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/CTBuffer.h"
#include "chord_engine/CTimeSeries.h"
#include "chord_engine/ChordDictionary.h"
#include "chord_engine/LumoDictionary.h"
#include "chord_engine/LumoGlobals.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "chord_engine/Viterbi.h"
#include "dsp/Vector.h"

#include <memory>
#include <vector>

// Turns the stacked chroma series (treble and bass chroma per frame) into a chord
// sequence with a hidden Markov model of one state per dictionary chord: emissions compare
// a frame with the chord templates (with an optional key prior), transitions strongly
// favour staying and, with a beat grid, allow changes only on frames a beat falls on.
// One thread at a time.
class Chromagram2ChordSequenceMapper
{
public:
    // Emission of chord d for one frame of stacked chroma.
    class Obs2Emission : public Viterbi::Obs2Emission, public Viterbi::FrameEmissions
    {
    public:
        // Throws std::bad_alloc.
        // bassHarmonicRemoval > 0: each inverted chord is scored against the treble less that
        // share of the upper harmonics its bass note sounds there (the bass chroma at that
        // note times the harmonic profile); 0 scores every chord against the treble as it is.
        Obs2Emission(const Lumo::ChordDictionary& dictionary, int trebleOffset, int bassOffset, float trebleWeight,
                     const LumoGlobals::Key& key, float keyWeight, float bassHarmonicRemoval = 0.0f);

        float getProbability(int state, int frame, const Vector<float>& observation) override;
        void getProbabilities(int frame, const Vector<float>& observation, float* out) override;
        // 1 for chords that fit a degree of the key, 1 - key weight for the others.
        float getKeyPrior(int state) const { return m_KeyPrior[state]; }

    private:
        // Computes the emissions of all states for a new frame at once.
        void analyseFrame(int frame, const Vector<float>& observation);
        void scoreAgainstTrebleWithoutBassHarmonics(const float* treble, const float* bass, double sumOfSquares);

        const Lumo::ChordDictionary* m_pDictionary;
        int m_iTrebleOffset;
        int m_iBassOffset;
        float m_fTrebleWeight;
        LumoGlobals::Key m_Key;
        float m_fKeyWeight;
        Vector<float> m_KeyPrior;
        // Templates transposed to chroma x states, so that one frame is scored against all
        // chords in loops over the states; each state still sums in chroma order.
        Vector<float> m_TrebleTemplates;
        Vector<float> m_BassTemplates;
        Vector<float> m_Likelihoods;
        Vector<float> m_NoChordFactors; // 0.7 for the no-chord, 1 for the others
        Vector<float> m_TrebleDots;
        Vector<float> m_BassDots;
        Vector<float> m_FrameEmissions;
        int m_iAnalysedFrame = -1;
        float m_fBassHarmonicRemoval = 0.0f;
        // Per state: chroma of an inverted chord's bass note, else 12 (nothing removed).
        Vector<int> m_BassChromaOrUncleaned;
        // Per state: treble template at the two harmonics of its bass (0 without).
        Vector<float> m_FirstHarmonicTemplateValues;
        Vector<float> m_SecondHarmonicTemplateValues;
        // Per frame and state: what is taken out at each harmonic, and the norm to divide by.
        Vector<float> m_FirstRemoved;
        Vector<float> m_SecondRemoved;
        Vector<float> m_StateNorms;
    };

    // A fixed self-transition weight against every change, and with beats changes only on
    // frames a beat was mapped to.
    class StateTransition : public Viterbi::StateTransition, public Viterbi::UniformFrameTransitions
    {
    public:
        // beatToFrame (not owned, may be empty) must outlive the model. Throws std::bad_alloc.
        StateTransition(int numStates, const Vector<int>& beatToFrame);
        // Key-dependent changes: a change into state j at frame f is scaled by
        // (*changeWeights)[f][j] (one row per frame, not owned; null: the design's matrix).
        void setChangeWeights(const std::vector<const float*>* changeWeights) { m_pChangeWeights = changeWeights; }

        float getProbability(int fromState, int toState, int frame) override;
        FrameKind_t describeFrame(int frame, float& stayProbability, float& changeProbability) override;
        const float* changeWeights(int frame) override;

    private:
        // Moves the beat cursor to the first beat at or after frame (or the last beat).
        bool isChangeAllowedAt(int frame);

        int m_iNumStates;
        CTBuffer<float> m_Matrix;
        const Vector<int>* m_pBeatToFrame;
        int m_iBeatCursor = 0;
        int m_iBeatCursorFrame = 0;
        const std::vector<const float*>* m_pChangeWeights = nullptr;
    };

    // A stretch of the song in one key, for decoding in context: keyIndex 0..11 major on
    // C..B, 12..23 minor on C..B, from startSeconds to the next stretch.
    struct KeyStretch
    {
        double startSeconds = 0.0;
        int keyIndex = 0;
    };
    // Decoding in context (Mauch and Dixon 2010; Pauwels and Martens 2014): with stretches
    // given, a change into a chord is weighed by how the chord belongs to the local key
    // (1 for the key's own chords, borrowedWeight for chords of its parallel key, otherWeight
    // for the rest), so a borrowed chord costs less than a wrong one, and staying on any
    // chord costs nothing extra. Empty: the design's transitions. Read by process().
    void setKeyContext(const std::vector<KeyStretch>& stretches, float borrowedWeight, float otherWeight);
    // With a threshold above 0, getResult() names a sixth or seventh chord only where its
    // added note sounds through the segment: its mean treble chroma at least threshold times
    // the mean of the triad's tones, over the segment and on at least half of its beats (of
    // its half-second pieces without beats); otherwise the segment gets the triad (a melody's
    // passing note on one beat does not make a seventh). Read by process(), which then keeps
    // the treble chroma. 0: the names as decoded.
    void setAddedNoteCheck(float threshold) { m_fAddedNoteThreshold = threshold; }
    // With a ratio above 0, getResult() names an inverted chord only where its bass note leads
    // the bass over the segment: its mean bass chroma at least ratio times that of each other
    // tone of the chord; otherwise the segment gets the root position. 0: the names as decoded.
    void setInversionCheck(float ratio) { m_fInversionRatio = ratio; }

    // Builds the dictionary for type (custom: from custom, which must then be given) and a
    // decoder for numObservations frames of 24 values; a decoder released by an earlier
    // mapper may be passed in to reuse its storage. Throws std::bad_alloc.
    Chromagram2ChordSequenceMapper(int numObservations, LumoIf::ChordDictionaryType type, const LumoDictionary* custom,
                                   std::unique_ptr<Viterbi> recycledDecoder = nullptr);

    // Decodes chroma. trebleWeight weighs the treble part of the emission, 1 - trebleWeight
    // the bass part. beats may be null; only a result with at least one beat makes the
    // decoding beat-synchronous. Returns false when the series' frames are too narrow.
    // The chroma is copied: the decoder asks the emissions again when the result is read.
    bool process(const CTimeSeries<float>& chroma, int trebleOffset, int bassOffset, float trebleWeight,
                 const CkaDENZResultIf* beats, LumoGlobals::Key key, float keyWeight);

    // Appends one entry and one list of alternatives per chord segment to result, which
    // must be a LumoResult (otherwise nothing is appended). With merge, neighbouring
    // segments whose chords share root, third and fifth become one.
    void getResult(LumoResultIf* result, bool merge) const;

    int getNumObservations() const { return m_iNumObservations; }
    int getNumViterbiStates() const { return m_Dictionary.getNumChords(); }
    // rows[f] receives the normalised state probabilities of frame f.
    void getProbabilityMatrix(float** rows) const { m_pViterbi->getStateProbabilities(rows); }
    // Before process(): keep every frame's state probabilities for getProbabilityMatrix.
    void setKeepProbabilityMatrix(bool keep) { m_pViterbi->setKeepStateProbabilities(keep); }

    const Lumo::ChordDictionary& getDictionary() const { return m_Dictionary; }
    const Viterbi& getDecoder() const { return *m_pViterbi; }
    bool isBeatSynchronous() const { return m_bBeatSynchronous; }
    // Hands the decoder over for a later mapper to reuse; this mapper is then only fit to
    // be destroyed.
    std::unique_ptr<Viterbi> releaseDecoder() { return std::move(m_pViterbi); }
    // Passed on to the decoder: false asks the transition model for every transition.
    void setUseFrameDescriptions(bool use) { m_pViterbi->setUseFrameDescriptions(use); }

    // Joins runs of neighbouring segments whose chords share their first three tones
    // (spelled) into one, labelled with the state that lasted longest (the first on equal
    // lengths). No-chord segments are never joined.
    std::vector<Viterbi::StateSequenceElement> mergeSegments(std::vector<Viterbi::StateSequenceElement> segments) const;

    // Sorts values descending and places along with them, as an exchange sort that swaps
    // only on a strictly smaller value does (places must start as 0, 1, 2 ...).
    static void sortDescending(std::vector<float>& values, std::vector<int>& places, std::vector<int>& scratch);

private:
    void mapBeatsToFrames();
    // Fills m_FrameChangeWeights from the key stretches (empty without them).
    void prepareKeyContext(int numFrames);

    int m_iNumObservations;
    float m_fBassHarmonicRemoval = 0.0f;
    // What the decoder of the last process() asks for the emissions of getResult().
    CTimeSeries<float> m_Chroma;
    std::unique_ptr<Obs2Emission> m_pEmission;
    Vector<float> m_TimeStamps;
    std::vector<KeyStretch> m_KeyStretches;
    float m_fBorrowedWeight = 1.0f;
    float m_fOtherWeight = 1.0f;
    std::vector<std::vector<float>> m_KeyChangeWeights; // per key index, one weight per state (empty: unused)
    std::vector<const float*> m_FrameChangeWeights;     // per frame, a row of m_KeyChangeWeights
    float m_fAddedNoteThreshold = 0.0f;
    std::vector<float> m_TrebleChroma; // 12 per frame, kept only for the added-note check
    float m_fInversionRatio = 0.0f;
    int m_iBassOffset = 12;
    // The state of a segment after the added-note and inversion checks.
    int checkedState(int state, int startFrame, int numFrames) const;
    int addedNoteCheckedState(int state, int startFrame, int numFrames) const;
    int inversionCheckedState(int state, int startFrame, int numFrames) const;
    // The dictionary's chord with the tones of chord (its first numTones) over bassSemitones, or -1.
    int findChord(const mireo::MusicTheory::Chord& chord, int numTones, int bassSemitones) const;

    // Beat times in seconds, copied at process() so the beat result need not outlive it.
    Vector<float> m_BeatTimes;
    bool m_bBeatSynchronous = false;
    Vector<int> m_BeatToFrame;
    Vector<int> m_FrameToBeat;
    Lumo::ChordDictionary m_Dictionary;
    std::unique_ptr<Viterbi> m_pViterbi;
};
