#pragma once
#include "beat_engine/CBeatTrackIf.h"

class CBeatTrack : public CBeatTrackIf
{
public:
    CBeatTrack(CBeatMarksIf* onsets, CBeatMarksIf* beats, float bpm, int sampleRate);

    void Reset(float bpm, const stBeatGrid* state, float exponent, int startPos, int snap) override;
    void Reset(float bpm, float stiffness, const stBeatGrid* state, float exponent, int startPos) override;
    int GetState(stBeatGrid** out, float* exponent) override;
    void ProcessData() override;
    void ProcessDataBkwd() override;
    int PreProcessData() override;
    int GetOnsetOffset(int n) const override;
    void SetUseEnergyRatio(float weight) override;
    void SetBPMAdapt(int on) override;

private:
    struct Winner
    {
        bool found = false;
        int hypothesis = 0;
        float score = 0.0f;
        float signedDeviation = 0.0f;
        float absDeviation = 0.0f;
    };

    enum class Direction
    {
        forward,
        backward
    };

    void initialise();
    // Hypothesis update and choice of the winner for one step.
    Winner findBest(int reachedIdx, Direction direction);
    // 1, 0.5 or 0.25 by how isolated onset j is (t: 25 ms in samples).
    float onsetWeight(int j, float t) const;
    // Energy of the reference's current onset, weighted when the reference sits on it.
    float weightedCurrentEnergy() const;
    // Clamps a tatum into 20..400 BPM; false when it is unusable (the pass then ends).
    bool limitTatum(float& tatum) const;
    void recordSpecialHypotheses();
    int chooseStart(int startPos, bool moveInside);
    void seed(float bpm, const stBeatGrid* state, float exponent);
    void placeAll(float position, Direction direction);
    // Applies one step's correction; false when the tatum became unusable.
    bool update(const Winner& winner, float correction, bool jump, Direction direction);
    // The corrections of one tracking step from its winner, then update().
    bool followWinner(const Winner& winner, Direction direction);
    int lastOnset() const;

    stBeatGrid m_aGrid[kNumHypotheses] {};
    float m_fExponent = 1.0f;
    CBeatMarksIf* m_pOnsets;
    CBeatMarksIf* m_pBeats;
    bool m_bInitialised = false;
    int m_iAdaptTempo = 1;
    int m_iStepCount = 0;
    int m_iRefIdx = 2;
    int m_iMaxFactorIdx = 4;
    int m_iFactor15Idx = 6;
    int m_iCurrentOnsetIdx = 0;
    float m_fSampleRate;
    float m_fInitialTempo;
    float m_fStiffness = 0.1f;
    float m_fEnergyWeight = 0.0f;
};
